#pragma once
// A component placed once in a scene as a template: it hides itself on its first frame, Clone() makes a
// visible copy beside it (reusing a handed-back copy when there is one) and Unclone() hides a copy and hands
// it back to the first template of its chain. T is the concrete class, derived from Prototype<T>.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace TovrinTools::Core::DesignPatterns {

template <class T>
class Prototype : public engine::Component {
public:
    // True for a template: a component cloned from nothing, or from a component that no longer exists.
    bool isOriginal() const { return clonedFrom.IsEmpty(); }
    bool IsOriginal() const { return isOriginal(); }
    // The first template of the chain this component was cloned from (itself for a template).
    T& original() {
        T* self = static_cast<T*>(this);
        while (!self->isOriginal())
            self = self->clonedFrom.Get();
        return *self;
    }
    T& Original() { return original(); }
    T* ClonedFrom() const { return clonedFrom.Get(); }
    size_t PooledCount() const { return poolClones.size(); }

    void OnFirstFrame() override {
        if (isOriginal())
            Owner().SetActive(false);
    }
    void OnDestroyed() override {
        for (const auto& clone : poolClones)
            if (T* pooled = clone.Get())
                engine::World::Current().Destroy(&pooled->Owner());
        poolClones.clear();
    }

    // A visible copy: the copy handed back last, or a new one with this component's parent and local
    // placement (and layout rectangle, for a user-interface object).
    T& Clone() {
        T* copy = nullptr;
        while (!copy && !poolClones.empty()) {
            copy = poolClones.back().Get();
            poolClones.pop_back();
        }
        if (!copy) {
            engine::SceneObject& self = Owner();
            engine::Transform& from = self.GetTransform();
            engine::SceneObject* made = engine::World::Current().Instantiate(self);
            engine::Transform& to = made->GetTransform();
            to.SetParent(from.ParentObject(), false);
            to.SetLocalPosition(from.LocalPosition());
            to.SetLocalRotation(from.LocalRotation());
            to.SetLocalScale(from.LocalScale());
            if (const engine::LayoutRect* rect = self.Rect()) {
                engine::LayoutRect& target = made->EnsureRect();
                target.anchorMin = rect->anchorMin;
                target.anchorMax = rect->anchorMax;
                target.pivot = rect->pivot;
                target.sizeDelta = rect->sizeDelta;
            }
            copy = made->GetComponent<T>();
            copy->clonedFrom = engine::Handle<T>(static_cast<T*>(this));
        }
        copy->Owner().SetActive(true);
        static_cast<Prototype<T>*>(copy)->OnClone();
        return *copy;
    }

    // Hides this copy and hands it back to its first template; nothing for a template.
    void Unclone() {
        if (isOriginal())
            return;
        Owner().SetActive(false);
        OnUnclone();
        original().poolClones.push_back(engine::Handle<T>(static_cast<T*>(this)));
    }

protected:
    virtual void OnClone() {}
    virtual void OnUnclone() {}

private:
    // Set by Clone(); not stored, so a copy made by the engine starts without it.
    engine::Handle<T> clonedFrom;
    std::vector<engine::Handle<T>> poolClones;
};

} // namespace TovrinTools::Core::DesignPatterns
