#pragma once
// Helpers on game time, object hierarchies and destruction.

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/runtime.h"

namespace TovrinTools::Core::Extensions {

class TimeX {
public:
    // Game time (scaled, seconds since start) has run `duration` past `startTime`.
    static bool IsTimeUp(double startTime, double duration) {
        return duration <= engine::GameTime().time - startTime;
    }
    // (now - startTime) / duration, clamped to [0, 1].
    static float TimeProgression(double startTime, double duration) {
        return static_cast<float>(std::clamp((engine::GameTime().time - startTime) / duration, 0.0, 1.0));
    }
};

class ObjectX {
public:
    // Destroys `obj` at the end of the frame and returns an empty reference, so that a caller can clear its
    // own in the same statement. `forceImmediate` does not change the behaviour.
    template <class T = engine::Object, class O>
    static engine::Handle<T> SafeDestroy(O* obj, bool forceImmediate = false) {
        (void)forceImmediate;
        if (obj)
            engine::World::Current().Destroy(obj);
        return {};
    }
};

class TransformX {
public:
    // The direct children, in child order.
    static std::vector<engine::SceneObject*> GetOnlyChildren(const engine::SceneObject& container) {
        return container.GetTransform().Children();
    }
    // The live T of each direct child that has one, in child order.
    template <class T>
    static std::vector<T*> GetOnlyChildrenOfType(const engine::SceneObject& container) {
        std::vector<T*> out;
        for (engine::SceneObject* child : container.GetTransform().Children())
            if (T* found = child->GetComponent<T>())
                out.push_back(found);
        return out;
    }
    static void SafeDestroyChildren(const engine::SceneObject& container, bool forceImmediate = false) {
        for (engine::SceneObject* child : GetOnlyChildren(container))
            ObjectX::SafeDestroy(child, forceImmediate);
    }
    template <class T>
    static void SafeDestroyChildrenOfType(const engine::SceneObject& container, bool forceImmediate = false) {
        for (T* found : GetOnlyChildrenOfType<T>(container))
            ObjectX::SafeDestroy(&found->Owner(), forceImmediate);
    }
};

} // namespace TovrinTools::Core::Extensions
