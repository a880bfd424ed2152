#include "engine/physics/register_physics.h"

#include "engine/core/engine_module.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/destruction.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rope.h"

namespace engine {

void RegisterPhysicsTypes() {
    auto& reg = TypeRegistry::Instance();
    reg.Register<Body, Component>("Formhand.Engine.Body", kEngineModule);
    reg.Register<Collider, Component>("Formhand.Engine.Collider", kEngineModule);
    reg.Register<BoxCollider, Collider>("Formhand.Engine.BoxCollider", kEngineModule);
    reg.Register<SphereCollider, Collider>("Formhand.Engine.SphereCollider", kEngineModule);
    reg.Register<CapsuleCollider, Collider>("Formhand.Engine.CapsuleCollider", kEngineModule);
    reg.Register<Breakable, Component>("Formhand.Engine.Breakable", kEngineModule);
    reg.Register<Bomb, Component>("Formhand.Engine.Bomb", kEngineModule);
    reg.Register<Rope, Component>("Formhand.Engine.Rope", kEngineModule);
}

void AddPhysicsSubsystem(Runtime& runtime) {
    runtime.AddSubsystem(std::make_unique<PhysicsWorld>());
}

} // namespace engine
