/*
 * Turns the classes picked by the type scan into live objects one at a time; a class that yields
 * no component throws, so the classes after it get no object.
 */
#include "framework/core/design_patterns/singleton_auto_initialize.h"

#include <stdexcept>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "framework/core/design_patterns/singleton_type_scan.h"

namespace TovrinTools::Core::DesignPatterns {

void SingletonAutoInitialize<void>::OnBeforeSceneLoad() {
    const engine::TypeInfo& marker = engine::TypeRegistry::Instance().Ensure<SingletonAutoInitialize<void>>();
    engine::World& world = engine::World::Current();
    for (const engine::TypeInfo* type : SelectDerivedTypes(marker)) {
        engine::SceneObject* object = world.CreateObject(type->fullName);
        if (!object->AddComponent(*type))
            throw std::runtime_error("the service " + type->fullName + " cannot be created");
        // Reached only once the component is attached, so an object whose component failed is
        // never marked.
        world.MarkPersistent(object);
    }
}

} // namespace TovrinTools::Core::DesignPatterns
