#pragma once
// Scene objects and their transforms.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/component.h"
#include "engine/core/layout_rect.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;

// dynamic_cast<T*>(c), answered once per component class and class T and then looked up.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        if (const TypeInfo* type = c->ExactType()) {
            const size_t query = static_cast<size_t>(detail::CastQuery<T>());
            if (query >= type->castAnswers.size())
                type->castAnswers.resize(query + 1, -1);
            int8_t& answer = type->castAnswers[query];
            if (answer < 0)
                answer = dynamic_cast<T*>(c) ? 1 : 0;
            return answer ? static_cast<T*>(c) : nullptr;
        }
        return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

// Told when the world placement of a transform it watches may have changed: that transform's own values or
// parent changed, or an ancestor's did. The call only takes note (a physics object marks itself for the
// next step); it changes no transform.
class TransformWatcher {
public:
    virtual void TransformMoved() = 0;

protected:
    ~TransformWatcher() = default;
};

// Placement of a scene object: local position, rotation and scale relative to its parent, and ordered
// children. The parent links are kept by the engine and never outlive the objects.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    SceneObject& Owner() const { return _owner; }

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p) { Assign(_localPosition, p); }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q) { Assign(_localRotation, glm::normalize(q)); }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s) { Assign(_localScale, s); }
    Vec3 LocalEulerAngles() const { return math::QuatToEuler(_localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { Assign(_localRotation, math::EulerToQuat(e)); }

    // A number that changes whenever this transform's world placement may have changed: the latest change
    // stamp of it and its ancestors (each change takes a new, larger stamp; reparenting is a change). Code
    // that keeps a copy of the placement compares this to skip recomputing it.
    uint64_t ChangeStamp() const;
    // The stamp of the latest change to this transform's own local values or parent.
    uint64_t OwnStamp() const { return _stamp; }
    // The latest stamp of a change within the tree below this transform, itself included: its own changes
    // and its descendants', a child added or taken away. Code that keeps something of a whole tree compares
    // this to skip looking at each of its objects.
    uint64_t TreeStamp() const { return _treeStamp; }
    // From now on `watcher` is told of each change that may move this transform in the world, until
    // Unwatch: a change pushes to the watchers below it, so that a transform nobody moves costs its
    // watchers nothing. A change reaches only the subtrees that hold a watcher.
    void Watch(TransformWatcher& watcher);
    void Unwatch(TransformWatcher& watcher);

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return math::QuatToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::EulerToQuat(e)); }
    // The product of the scales up the hierarchy (exact without rotated, non-uniformly scaled parents).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * math::Forward; }
    Vec3 Right() const { return Rotation() * math::Right; }
    Vec3 Up() const { return Rotation() * math::Up; }

    // Turns the object so that its forward points at `target`, its up towards `worldUp`.
    void LookAt(const Vec3& target, const Vec3& worldUp = math::Up);

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::affineInverse(LocalToWorld()); }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }

    Transform* Parent() const;
    SceneObject* ParentObject() const { return _parent; }
    // Reparents; with `worldPositionStays` the world placement is kept, otherwise the local values are.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return _children.size(); }
    Transform& Child(size_t i) const;
    SceneObject& ChildObject(size_t i) const { return *_children.at(i); }
    const std::vector<SceneObject*>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a descendant by a slash-separated path of names ("Model/Hand").
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& other) const;

private:
    friend class World;
    friend class SceneObject;
    SceneObject& _owner;
    SceneObject* _parent = nullptr;
    std::vector<SceneObject*> _children;
    Vec3 _localPosition{0.0f};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1.0f};
    // Stamps only grow for the whole run (never reset), so a kept stamp never meets a later one by chance.
    static inline uint64_t s_lastStamp = 0;
    uint64_t _stamp = ++s_lastStamp;
    uint64_t _treeStamp = _stamp;
    std::vector<TransformWatcher*> _watchers;
    uint32_t _watchedBelow = 0; // watchers of this transform and of its descendants
    void Touch() {
        _stamp = ++s_lastStamp;
        TreeChanged(_stamp);
        if (_watchedBelow)
            TellMoved();
    }
    // Tells the watchers of this transform and of its descendants.
    void TellMoved();
    // Adds `count` to the watchers counted below each ancestor (when this tree joins or leaves one).
    void CountWatchersAbove(int64_t count);
    // Gives this transform and its ancestors `stamp` as their tree stamp.
    void TreeChanged(uint64_t stamp);
    // The world matrix brought up to date; _worldMatrixStamp is then ChangeStamp().
    const Mat4& CachedLocalToWorld() const;
    // The last world matrix worked out, and the change stamp it was worked out at.
    mutable Mat4 _worldMatrix{1.0f};
    mutable uint64_t _worldMatrixStamp = 0;
    // Setting a value it already has is no change.
    template <class V>
    void Assign(V& field, const V& value) {
        if (field == value)
            return;
        field = value;
        Touch();
    }
};

class SceneObject final : public Object {
public:
    SceneObject();
    ~SceneObject() override;

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // The scene the object belongs to, by id and name.
    int SceneId() const { return _sceneId; }
    const std::string& SceneName() const;
    // Marked to survive scene loads (and unloads of the scene it came from).
    bool IsPersistent() const;
    // Template objects of assets take part in nothing: no moments, no searches, no physics or drawing.
    bool IsDormant() const { return _dormant; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    // The layout rectangle of a user-interface object; null for other objects.
    LayoutRect* Rect() { return _rect ? &*_rect : nullptr; }
    const LayoutRect* Rect() const { return _rect ? &*_rect : nullptr; }
    LayoutRect& EnsureRect();

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsBeingDestroyed())
                return t;
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsBeingDestroyed())
                out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const SceneObject& o) {
            if (!found)
                found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_transform._parent)
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), TypeRegistry::Instance().Ensure<T>());
        return raw;
    }
    // By registered type; null when the type cannot be created.
    Component* AddComponent(const TypeInfo& type);

    std::string ToString() const override;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void Attach(std::unique_ptr<Component> c, const TypeInfo& type);
    template <class F>
    void VisitTree(bool includeInactive, F&& f) const {
        VisitTreeImpl(includeInactive, std::function<bool(const SceneObject&)>(f));
    }
    bool VisitTreeImpl(bool includeInactive, const std::function<bool(const SceneObject&)>& f) const;
    // Recomputes the activity in the hierarchy of this object and its descendants.
    void RefreshActivity(bool force = false);

    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true; // own flag and every ancestor's; kept up to date on every change
    bool _dormant = false;
    bool _building = false;
    int _sceneId = 0;
    size_t _worldIndex = 0;
    Transform _transform;
    std::optional<LayoutRect> _rect;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

} // namespace engine
