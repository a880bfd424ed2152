/*
 * Registers the engine's root types under its module name, each base ahead of the types that name
 * it as parent, and then lets the physics area add its own. The order of the calls is the
 * registration order.
 */
#include "engine/register_types.h"

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/physics/register_physics.h"

namespace engine {

void RegisterEngineTypes() {
    auto& reg = TypeRegistry::Instance();
    reg.Register<Object>("Formhand.Engine.Object", kEngineModule).isAbstract = true;
    reg.Register<Component, Object>("Formhand.Engine.Component", kEngineModule).isAbstract = true;
    reg.Register<Asset, Object>("Formhand.Engine.Asset", kEngineModule).isAbstract = true;
    reg.Register<Prefab, Asset>("Formhand.Engine.Prefab", kEngineModule);
    // Each engine area registers its components below, in this order.
    RegisterPhysicsTypes();
}

} // namespace engine
