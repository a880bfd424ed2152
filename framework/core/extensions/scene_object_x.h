#pragma once
// Utilities for scene objects: get-or-add a component, add a copy of a component, find the nearest
// component of a class, set a layer through a hierarchy.

#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "framework/core/extensions/component_x.h"

namespace TovrinTools::Core::Extensions {

class SceneObjectX {
public:
    template <class T>
    static T* GetOrAddComponent(engine::SceneObject& sceneObject) {
        if (T* existing = sceneObject.GetComponent<T>())
            return existing;
        return sceneObject.AddComponent<T>();
    }

    // Attaches a new T and copies `componentToCopy`'s own fields onto it; null when the classes differ (the
    // new component stays attached).
    template <class T>
    static T* CopyComponent(engine::SceneObject& sceneObject, const engine::Component& componentToCopy) {
        T* added = sceneObject.AddComponent<T>();
        return ComponentX::CopyFieldsOf(*added, componentToCopy);
    }

    // Of the active components of class T in the loaded scenes, the one nearest to `center` (the first found
    // on a tie); null when there is none.
    template <class T>
    static T* FindClosestObjectsOfType(const engine::Vec3& center) {
        T* closest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (T* candidate : engine::World::Current().FindAll<T>()) {
            const engine::Vec3 d = candidate->GetTransform().Position() - center;
            const float distance = glm::dot(d, d);
            if (!closest || distance < best) {
                closest = candidate;
                best = distance;
            }
        }
        return closest;
    }

    // Sets the layer of `sceneObject`, and with `recursively` of every descendant, depth first.
    static void SetLayer(engine::SceneObject& sceneObject, int layer, bool recursively = false);
};

} // namespace TovrinTools::Core::Extensions
