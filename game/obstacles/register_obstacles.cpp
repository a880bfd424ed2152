/*
 * Enters the obstacle components in the engine's type registry, each with its base class and
 * module name. ObstacleTrigger goes in ahead of the three obstacles that name it as their base.
 */
#include "game/obstacles/register_obstacles.h"

#include "engine/core/type_registry.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"

namespace formhand {

void RegisterObstaclesTypes() {
    constexpr const char* kModule = "Formhand.Game";
    auto& reg = engine::TypeRegistry::Instance();
    // Marked abstract because PassingForm and Pass are pure virtual, so the class cannot be
    // instantiated itself.
    reg.Register<ObstacleTrigger, engine::Component>("Formhand.Game.ObstacleTrigger", kModule).isAbstract =
        true;
    reg.Register<BrickWall, ObstacleTrigger>("Formhand.Game.BrickWall", kModule);
    reg.Register<ButtonActivator, engine::Component>("Formhand.Game.ButtonActivator", kModule);
    reg.Register<BricksDestroyer, engine::Component>("Formhand.Game.BricksDestroyer", kModule);
    reg.Register<ObjectDestroyer, engine::Component>("Formhand.Game.ObjectDestroyer", kModule);
    reg.Register<RopeWall, ObstacleTrigger>("Formhand.Game.RopeWall", kModule);
    reg.Register<SlitWall, ObstacleTrigger>("Formhand.Game.SlitWall", kModule);
}

} // namespace formhand
