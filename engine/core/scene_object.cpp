#include "engine/core/scene_object.h"

#include <algorithm>
#include <sstream>

#include "engine/core/world.h"

namespace engine {

// ---- Transform -------------------------------------------------------------------------------------------

Transform* Transform::Parent() const {
    return _parent ? &_parent->_transform : nullptr;
}

uint64_t Transform::ChangeStamp() const {
    uint64_t stamp = _stamp;
    for (const SceneObject* p = _parent; p; p = p->_transform._parent)
        stamp = std::max(stamp, p->_transform._stamp);
    return stamp;
}

void Transform::TreeChanged(uint64_t stamp) {
    _treeStamp = stamp;
    for (SceneObject* p = _parent; p; p = p->_transform._parent)
        p->_transform._treeStamp = stamp;
}

void Transform::Watch(TransformWatcher& watcher) {
    _watchers.push_back(&watcher);
    ++_watchedBelow;
    CountWatchersAbove(1);
}

void Transform::Unwatch(TransformWatcher& watcher) {
    auto it = std::find(_watchers.begin(), _watchers.end(), &watcher);
    if (it == _watchers.end())
        return;
    _watchers.erase(it);
    --_watchedBelow;
    CountWatchersAbove(-1);
}

void Transform::TellMoved() {
    for (TransformWatcher* w : _watchers)
        w->TransformMoved();
    for (SceneObject* c : _children)
        if (c->_transform._watchedBelow)
            c->_transform.TellMoved();
}

void Transform::CountWatchersAbove(int64_t count) {
    for (SceneObject* p = _parent; p; p = p->_transform._parent)
        p->_transform._watchedBelow = static_cast<uint32_t>(p->_transform._watchedBelow + count);
}

Transform& Transform::Child(size_t i) const {
    return _children.at(i)->_transform;
}

Mat4 Transform::LocalMatrix() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position last.
    const glm::mat3 r = glm::mat3_cast(_localRotation);
    Mat4 m(1.0f);
    for (int c = 0; c < 3; ++c)
        m[c] = Vec4(r[c] * _localScale[c], 0.0f);
    m[3] = Vec4(_localPosition, 1.0f);
    return m;
}

Mat4 Transform::LocalToWorld() const {
    return CachedLocalToWorld();
}

const Mat4& Transform::CachedLocalToWorld() const {
    // Kept until this transform or an ancestor changes: every change takes a stamp larger than any before.
    // The parent's matrix comes up to date first, its stamp with it, so the chain is walked once.
    if (!_parent) {
        if (_stamp != _worldMatrixStamp) {
            _worldMatrix = LocalMatrix();
            _worldMatrixStamp = _stamp;
        }
        return _worldMatrix;
    }
    const Transform& parent = _parent->_transform;
    const Mat4& parentMatrix = parent.CachedLocalToWorld();
    const uint64_t stamp = std::max(_stamp, parent._worldMatrixStamp);
    if (stamp != _worldMatrixStamp) {
        _worldMatrix = parentMatrix * LocalMatrix();
        _worldMatrixStamp = stamp;
    }
    return _worldMatrix;
}

Vec3 Transform::Position() const {
    if (!_parent)
        return _localPosition;
    return Vec3(_parent->_transform.LocalToWorld() * Vec4(_localPosition, 1.0f));
}

void Transform::SetPosition(const Vec3& p) {
    Assign(_localPosition, _parent ? Vec3(_parent->_transform.WorldToLocal() * Vec4(p, 1.0f)) : p);
}

Quat Transform::Rotation() const {
    Quat q = _localRotation;
    for (const SceneObject* p = _parent; p; p = p->_transform._parent)
        q = p->_transform._localRotation * q;
    return glm::normalize(q);
}

void Transform::SetRotation(const Quat& q) {
    Assign(_localRotation, glm::normalize(_parent ? glm::inverse(_parent->_transform.Rotation()) * q : q));
}

Vec3 Transform::LossyScale() const {
    Vec3 s = _localScale;
    for (const SceneObject* p = _parent; p; p = p->_transform._parent)
        s *= p->_transform._localScale;
    return s;
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - Position();
    if (glm::length(dir) < 1e-7f)
        return;
    SetRotation(math::LookRotation(dir, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(LocalToWorld() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(WorldToLocal() * Vec4(p, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SetParent(parent ? &parent->_owner : nullptr, worldPositionStays);
}

void Transform::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    for (SceneObject* p = parent; p; p = p->_transform._parent)
        if (p == &_owner)
            return; // would make a cycle
    const bool wasActive = _owner.ActiveInHierarchy();
    const Vec3 pos = Position();
    const Quat rot = Rotation();
    const Vec3 scale = LossyScale();
    if (_parent) {
        auto& siblings = _parent->_transform._children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &_owner), siblings.end());
        _parent->_transform.TreeChanged(++s_lastStamp); // the tree it leaves has changed too
        CountWatchersAbove(-static_cast<int64_t>(_watchedBelow));
    }
    _parent = parent;
    CountWatchersAbove(_watchedBelow);
    Touch();
    if (World::HasCurrent()) {
        World::Current().RectTreesChanged();
        World::Current().HierarchyChanged();
    }
    if (parent) {
        parent->_transform._children.push_back(&_owner);
        if (parent->_sceneId != _owner._sceneId && World::HasCurrent())
            World::Current().SetSceneRecursive(_owner, parent->_sceneId);
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 parentScale = parent ? parent->_transform.LossyScale() : Vec3(1.0f);
        for (int i = 0; i < 3; ++i)
            _localScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
    }
    const bool isActive = _owner._activeSelf && (!parent || parent->_activeInHierarchy);
    if (wasActive != isActive && World::HasCurrent() && !_owner._building && !_owner._dormant) {
        // These bring the activity flags of the tree up to date as they go.
        if (isActive)
            World::Current().ActivateTree(_owner);
        else
            World::Current().DeactivateTree(_owner);
    } else {
        _owner.RefreshActivity();
    }
}

int Transform::SiblingIndex() const {
    if (!_parent)
        return 0;
    const auto& siblings = _parent->_transform._children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), &_owner) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent)
        return;
    auto& siblings = _parent->_transform._children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &_owner), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, &_owner);
    if (World::HasCurrent())
        World::Current().HierarchyChanged();
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty())
            continue;
        const Transform* next = nullptr;
        for (SceneObject* c : current->_children)
            if (c->Name() == part) {
                next = &c->_transform;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &other)
            return true;
    return false;
}

// ---- SceneObject -----------------------------------------------------------------------------------------

SceneObject::SceneObject() : _transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::RefreshActivity(bool force) {
    const bool active = _activeSelf && (!_transform._parent || _transform._parent->_activeInHierarchy);
    // The descendants' flags follow this one's, so they only change when it does.
    if (active == _activeInHierarchy && !force)
        return;
    _activeInHierarchy = active;
    for (SceneObject* c : _transform._children)
        c->RefreshActivity();
}

void SceneObject::SetActive(bool active) {
    if (active == _activeSelf)
        return;
    const bool parentActive = !_transform._parent || _transform._parent->ActiveInHierarchy();
    _activeSelf = active;
    if (!parentActive || _building || _dormant || IsBeingDestroyed() || !World::HasCurrent()) {
        RefreshActivity();
        return;
    }
    // These bring the activity flags of the tree up to date as they go.
    if (active)
        World::Current().ActivateTree(*this);
    else
        World::Current().DeactivateTree(*this);
}

const std::string& SceneObject::SceneName() const {
    return World::Current().SceneName(_sceneId);
}

bool SceneObject::IsPersistent() const {
    return _sceneId == kPersistentScene;
}

LayoutRect& SceneObject::EnsureRect() {
    if (!_rect) {
        _rect.emplace();
        if (World::HasCurrent())
            World::Current().RectTreesChanged();
    }
    return *_rect;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : _components) {
        const TypeInfo* t = c->Type();
        if (t && t->IsA(type) && !c->IsBeingDestroyed())
            return c.get();
    }
    return nullptr;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.createObject || type.isAbstract)
        return nullptr;
    std::unique_ptr<Object> o = type.createObject();
    auto* c = dynamic_cast<Component*>(o.get());
    if (!c)
        return nullptr;
    o.release();
    Attach(std::unique_ptr<Component>(c), type);
    return c;
}

void SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    World::Current().AttachComponent(*this, std::move(c), type);
}

bool SceneObject::VisitTreeImpl(bool includeInactive,
                                const std::function<bool(const SceneObject&)>& f) const {
    if (!includeInactive && !ActiveInHierarchy())
        return true;
    if (!f(*this))
        return false;
    for (const SceneObject* c : _transform._children)
        if (!c->VisitTreeImpl(includeInactive, f))
            return false;
    return true;
}

std::string SceneObject::ToString() const {
    return _name + " (SceneObject)";
}

// ---- Component -------------------------------------------------------------------------------------------

Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}

const std::string& Component::Name() const {
    return _owner ? _owner->Name() : Object::Name();
}

void Component::SetName(std::string name) {
    if (_owner)
        _owner->SetName(std::move(name));
}

const std::string& Component::Tag() const {
    return _owner->Tag();
}

bool Component::CompareTag(const std::string& tag) const {
    return _owner->CompareTag(tag);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner && _owner->ActiveInHierarchy() && !_owner->IsDormant();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (!_owner || _owner->_building || _owner->IsDormant() || !_owner->ActiveInHierarchy() ||
        IsBeingDestroyed())
        return;
    if (enabled)
        World::Current().Enable(*this);
    else
        World::Current().Disable(*this);
}

namespace detail {

Object* ResolveReference(const std::string& id, const TypeInfo* wanted, bool wantsObject, LoadContext& ctx,
                         const std::function<Object*(Object*)>& cast) {
    (void)wanted;
    Object* o = ctx.resolveId ? ctx.resolveId(id) : nullptr;
    if (!o)
        return nullptr;
    if (wantsObject) {
        if (auto* so = dynamic_cast<SceneObject*>(o))
            return so;
        if (auto* c = dynamic_cast<Component*>(o))
            return &c->Owner();
        return nullptr;
    }
    if (Object* direct = cast(o))
        return direct;
    if (auto* c = dynamic_cast<Component*>(o))
        o = &c->Owner();
    if (auto* so = dynamic_cast<SceneObject*>(o))
        for (const auto& comp : so->Components())
            if (Object* t = cast(comp.get()))
                return t;
    return nullptr;
}

} // namespace detail

} // namespace engine
