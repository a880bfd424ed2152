#include "engine/core/world.h"

#include <algorithm>

#include "engine/diag/log.h"

namespace engine {

namespace {
const std::string kPersistentName = "Persistent";
const std::string kAssetName = "Assets";
const std::string kNoScene;

} // namespace

World::World() {
    _activeScene = AddScene("Untitled");
    FindScene(_activeScene)->loaded = true;
}

World::~World() {
    DestroyAll();
}

World& World::Current() {
    return CurrentScope<World>::Get("no world exists");
}

bool World::HasCurrent() {
    return CurrentScope<World>::Any();
}

void World::LogMomentError(const Component* c, const char* moment, const char* what) {
    const TypeInfo* t = c ? c->Type() : nullptr;
    Log::Error(std::string("Exception in ") + (t ? t->shortName : "component") + "." + moment + " on \"" +
               (c ? c->Name() : std::string()) + "\": " + what);
}

// ---- Scenes ----------------------------------------------------------------------------------------------

int World::AddScene(const std::string& name) {
    SceneRecord r;
    r.id = _nextSceneId++;
    r.name = name;
    _scenes.push_back(r);
    return r.id;
}

SceneRecord* World::FindScene(const std::string& name) {
    for (auto& s : _scenes)
        if (s.name == name && s.loaded)
            return &s;
    return nullptr;
}

SceneRecord* World::FindScene(int id) {
    for (auto& s : _scenes)
        if (s.id == id)
            return &s;
    return nullptr;
}

const std::string& World::SceneName(int id) const {
    if (id == kPersistentScene)
        return kPersistentName;
    if (id == kAssetScene)
        return kAssetName;
    for (const auto& s : _scenes)
        if (s.id == id)
            return s.name;
    return kNoScene;
}

void World::UnloadSceneObjects(int sceneId) {
    for (SceneObject* root : RootObjects(sceneId))
        DestroyImmediate(root);
}

// ---- Objects ---------------------------------------------------------------------------------------------

SceneObject* World::NewObject(const std::string& name, SceneObject* parent, int sceneId, bool building) {
    auto o = std::make_unique<SceneObject>();
    SceneObject* raw = o.get();
    raw->_name = name;
    raw->_building = building;
    raw->_sceneId = parent ? parent->_sceneId : (sceneId == INT32_MIN ? _activeScene : sceneId);
    raw->_dormant = raw->_sceneId == kAssetScene;
    raw->_worldIndex = _objects.size();
    _objects.push_back(std::move(o));
    if (parent) {
        raw->_transform._parent = parent;
        parent->_transform._children.push_back(raw);
        raw->_transform.TreeChanged(raw->_transform._stamp);
    }
    raw->RefreshActivity();
    return raw;
}

SceneObject* World::CreateObject(const std::string& name, SceneObject* parent, int sceneId) {
    return NewObject(name, parent, sceneId, false);
}

SceneObject* World::CreateBuildingObject(const std::string& name, SceneObject* parent, int sceneId) {
    return NewObject(name, parent, sceneId, true);
}

void World::CollectTree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (SceneObject* c : o._transform._children)
        CollectTree(*c, out);
}

void World::FinishBuilding(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> all;
    for (SceneObject* r : roots)
        CollectTree(*r, all);
    for (SceneObject* o : all)
        o->_building = false;
    ++_holdingVersion; // the built objects can be found from now on
    std::vector<Component*> toCreate;
    for (SceneObject* o : all) {
        if (o->_dormant || !o->ActiveInHierarchy())
            continue;
        for (auto& c : o->_components)
            toCreate.push_back(c.get());
    }
    CreateAndEnable(toCreate);
}

void World::AttachComponent(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type) {
    Component* raw = c.get();
    raw->_owner = &o;
    raw->_order = type.executionOrder;
    raw->_exactType = type.typeIndex == std::type_index(typeid(*raw)) ? &type : raw->Type();
    raw->_sequence = _nextSequence++;
    o._components.push_back(std::move(c));
    ++_holdingVersion;
    if (o._building || o._dormant || !o.ActiveInHierarchy())
        return;
    std::vector<Component*> one{raw};
    CreateAndEnable(one);
}

void World::CreateAndEnable(std::vector<Component*>& components) {
    auto before = [](const Component* a, const Component* b) {
        return a->_order != b->_order ? a->_order < b->_order : a->_sequence < b->_sequence;
    };
    if (!std::is_sorted(components.begin(), components.end(), before))
        std::stable_sort(components.begin(), components.end(), before);
    // Handles, since a creation call may destroy components of the batch.
    Scratch<Handle<Component>> handles(_handleScratch, _handleScratchDepth);
    handles->assign(components.begin(), components.end());
    for (auto& h : *handles) {
        Component* c = h.Get();
        if (!c || c->IsBeingDestroyed() || !c->_owner->ActiveInHierarchy())
            continue;
        if (!c->_created) {
            c->_created = true;
            Guard(c, "OnCreate", [c] { c->OnCreate(); });
            c = h.Get();
            if (!c)
                continue;
        }
        if (c->_enabled && !c->_live && !c->IsBeingDestroyed() && c->_owner->ActiveInHierarchy())
            Enable(*c);
    }
}

void World::Enable(Component& c) {
    if (c._live)
        return;
    if (!c._created) {
        std::vector<Component*> one{&c};
        CreateAndEnable(one);
        return;
    }
    c._live = true;
    Handle<Component> h(&c);
    Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    Component* alive = h.Get();
    if (!alive || !alive->_live)
        return;
    if (!alive->_started)
        QueueStart(*alive);
    else if (alive->_listIndex < 0 && !alive->_pendingInsert) {
        alive->_pendingInsert = true;
        if (!alive->_inPendingVector) {
            alive->_inPendingVector = true;
            _pendingInsert.emplace_back(alive);
        }
    }
}

void World::Disable(Component& c) {
    if (!c._live)
        return;
    c._live = false;
    Unlist(c);
    Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::QueueStart(Component& c) {
    if (c._startQueued || c._started)
        return;
    c._startQueued = true;
    _startQueue.emplace_back(&c);
}

void World::Unlist(Component& c) {
    if (c._listIndex >= 0) {
        _started[c._listIndex] = nullptr;
        c._listIndex = -1;
        ++_startedHoles;
    }
    c._pendingInsert = false; // its entry is skipped when the pending ones are merged
}

// The tree under `o` was inactive and now is active: every descendant whose own flags allow it becomes
// active (the others were inactive before and stay so), and its components are gathered.
void World::ActivateCollect(SceneObject& o, std::vector<Component*>& out) {
    o._activeInHierarchy = true;
    for (auto& c : o._components)
        out.push_back(c.get());
    for (SceneObject* child : o._transform._children)
        if (child->_activeSelf)
            ActivateCollect(*child, out);
}

// The tree under `o` was active and now is not: the descendants that were active go inactive, and their
// live components are gathered.
void World::DeactivateCollect(SceneObject& o, std::vector<Handle<Component>>& out) {
    o._activeInHierarchy = false;
    for (auto& c : o._components)
        if (c->_live)
            out.emplace_back(c.get());
    for (SceneObject* child : o._transform._children)
        if (child->_activeInHierarchy)
            DeactivateCollect(*child, out);
}

void World::ActivateTree(SceneObject& root) {
    Scratch<Component*> comps(_componentScratch, _componentScratchDepth);
    ActivateCollect(root, *comps);
    CreateAndEnable(*comps);
}

void World::DeactivateTree(SceneObject& root) {
    Scratch<Handle<Component>> handles(_handleScratch, _handleScratchDepth);
    DeactivateCollect(root, *handles);
    for (auto& h : *handles)
        if (Component* c = h.Get(); c && c->_live)
            Disable(*c);
}

void World::SetSceneRecursive(SceneObject& o, int sceneId) {
    o._sceneId = sceneId;
    for (SceneObject* c : o._transform._children)
        SetSceneRecursive(*c, sceneId);
}

void World::MarkPersistent(SceneObject* object) {
    if (!object)
        return;
    SceneObject* root = object;
    while (root->_transform._parent)
        root = root->_transform._parent;
    SetSceneRecursive(*root, kPersistentScene);
}

// ---- Copying ---------------------------------------------------------------------------------------------

SceneObject* World::CopyTree(const SceneObject& src, SceneObject* parent, int sceneId, CopyContext& ctx,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    SceneObject* o = NewObject(src._name, parent, sceneId, true);
    ctx.map[&src] = o;
    o->_tag = src._tag;
    o->_layer = src._layer;
    o->_activeSelf = src._activeSelf;
    o->RefreshActivity();
    o->_rect = src._rect;
    if (o->_rect)
        ++_rectVersion;
    o->_transform._localPosition = src._transform._localPosition;
    o->_transform._localRotation = src._transform._localRotation;
    o->_transform._localScale = src._transform._localScale;
    o->_transform.Touch();
    for (const auto& c : src._components) {
        if (c->IsBeingDestroyed())
            continue;
        const TypeInfo* type = c->Type();
        if (!type || !type->createObject) {
            Log::Error("Cannot copy component " + (type ? type->fullName : std::string("(unregistered)")) +
                       " of \"" + src._name + "\": the type cannot be created");
            continue;
        }
        std::unique_ptr<Object> made = type->createObject();
        auto* copy = static_cast<Component*>(made.release());
        copy->_enabled = c->_enabled;
        copy->_owner = o;
        copy->_order = type->executionOrder;
        copy->_exactType = type;
        copy->_sequence = _nextSequence++;
        o->_components.emplace_back(copy);
        ++_holdingVersion;
        ctx.map[c.get()] = copy;
        pairs.emplace_back(c.get(), copy);
    }
    for (const SceneObject* child : src._transform._children)
        CopyTree(*child, o, sceneId, ctx, pairs);
    return o;
}

SceneObject* World::CopyBuilding(const SceneObject& source, SceneObject* parent, int sceneId) {
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    // Copied detached, then attached: the parent may lie inside the tree being copied.
    SceneObject* root = CopyTree(source, nullptr, parent ? parent->_sceneId : sceneId, ctx, pairs);
    // The fields once the whole tree exists, so that references into it find their copies.
    for (auto& [src, dst] : pairs)
        CopyFields(src, dst, *src->Type(), ctx);
    if (parent) {
        root->_transform._parent = parent;
        root->_transform.CountWatchersAbove(root->_transform._watchedBelow);
        root->_transform.Touch();
        parent->_transform._children.push_back(root);
        root->RefreshActivity();
    }
    return root;
}

SceneObject* World::CopyUnder(const SceneObject& source, SceneObject* parent) {
    const int scene = source._sceneId == kAssetScene ? _activeScene : source._sceneId;
    SceneObject* root = CopyBuilding(source, parent, scene);
    root->_name = source._name + "(Clone)";
    return root;
}

SceneObject* World::Instantiate(const SceneObject& source, SceneObject* parent, bool worldPositionStays) {
    SceneObject* root = CopyUnder(source, parent);
    if (!parent || worldPositionStays) {
        Transform& t = root->_transform;
        t.SetPosition(source._transform.Position());
        t.SetRotation(source._transform.Rotation());
        const Vec3 scale = source._transform.LossyScale();
        const Vec3 parentScale = parent ? parent->_transform.LossyScale() : Vec3(1.0f);
        for (int i = 0; i < 3; ++i)
            t._localScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
        t.Touch();
    }
    FinishBuilding({root});
    return root;
}

SceneObject* World::Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    SceneObject* root = CopyUnder(source, parent);
    root->_transform.SetPosition(position);
    root->_transform.SetRotation(rotation);
    FinishBuilding({root});
    return root;
}

// ---- Destruction -----------------------------------------------------------------------------------------

void World::Destroy(SceneObject* object, float delay) {
    if (!object || object->IsBeingDestroyed())
        return;
    _destroyQueue.push_back({Handle<Object>(object), true, _gameTime + std::max(0.0f, delay)});
}

void World::Destroy(Component* component, float delay) {
    if (!component || component->IsBeingDestroyed())
        return;
    _destroyQueue.push_back({Handle<Object>(component), false, _gameTime + std::max(0.0f, delay)});
}

void World::ProcessDestroyQueue() {
    if (_destroyQueue.empty())
        return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : _destroyQueue)
        (d.due <= _gameTime + 1e-9 ? due : later).push_back(d);
    _destroyQueue = std::move(later);
    for (auto& d : due) {
        Object* o = d.target.Get();
        if (!o)
            continue;
        if (d.isObject)
            DestroyImmediate(static_cast<SceneObject*>(o));
        else
            DestroyImmediate(static_cast<Component*>(o));
    }
}

void World::DestroyImmediate(Component* c) {
    if (!c || c->IsBeingDestroyed())
        return;
    c->_destroying = true;
    Handle<Component> h(c);
    if (c->_live) {
        c->_live = false;
        Unlist(*c);
        Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->_created)
        Guard(c, "OnDestroyed", [c] { c->OnDestroyed(); });
    Unlist(*c);
    SceneObject& o = *c->_owner;
    auto it = std::find_if(o._components.begin(), o._components.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != o._components.end()) {
        o._components.erase(it); // deletes the component and releases its slot
        ++_holdingVersion;
    }
}

void World::DestroyImmediate(SceneObject* object) {
    if (!object || object->IsBeingDestroyed())
        return;
    std::vector<SceneObject*> all;
    CollectTree(*object, all);
    for (SceneObject* o : all) {
        o->_destroying = true;
        for (auto& c : o->_components)
            c->_destroying = true;
    }
    for (auto& hook : _destroyHooks)
        for (SceneObject* o : all)
            hook(*o);
    // Disabled, then destroyed, parents first.
    for (SceneObject* o : all)
        for (auto& c : o->_components)
            if (c->_live) {
                Component* raw = c.get();
                raw->_live = false;
                Unlist(*raw);
                Guard(raw, "OnDisable", [raw] { raw->OnDisable(); });
            }
    for (SceneObject* o : all)
        for (auto& c : o->_components) {
            Component* raw = c.get();
            if (raw->_created)
                Guard(raw, "OnDestroyed", [raw] { raw->OnDestroyed(); });
            Unlist(*raw);
        }
    if (SceneObject* parent = object->_transform._parent) {
        auto& siblings = parent->_transform._children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        object->_transform.CountWatchersAbove(-static_cast<int64_t>(object->_transform._watchedBelow));
        object->_transform._parent = nullptr;
        parent->_transform.TreeChanged(++Transform::s_lastStamp);
    }
    // Children first, so no object is freed while a child still points at it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        FreeObject(*it);
}

void World::FreeObject(SceneObject* o) {
    const size_t index = o->_worldIndex;
    o->_components.clear();
    o->_transform._children.clear();
    ++_holdingVersion;
    if (index < _objects.size() && _objects[index].get() == o) {
        _objects[index].reset();
        ++_objectHoles;
    }
    if (_dispatchDepth == 0 && _objectHoles > 64 && _objectHoles * 2 > _objects.size()) {
        size_t w = 0;
        for (size_t r = 0; r < _objects.size(); ++r)
            if (_objects[r]) {
                _objects[r]->_worldIndex = w;
                _objects[w++] = std::move(_objects[r]);
            }
        _objects.resize(w);
        _objectHoles = 0;
    }
}

void World::DestroyAll() {
    _destroyQueue.clear();
    std::vector<Handle<SceneObject>> roots;
    for (auto& o : _objects)
        if (o && !o->_transform._parent)
            roots.emplace_back(o.get());
    for (auto& h : roots)
        if (SceneObject* o = h.Get())
            DestroyImmediate(o);
    _objects.clear();
    _objectHoles = 0;
    ++_holdingVersion;
    _started.clear();
    _startedHoles = 0;
    _momentListsStale = true;
    _pendingInsert.clear();
    _startQueue.clear();
}

// ---- Searches --------------------------------------------------------------------------------------------

Component* World::FindFirst(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    ForEachObject(includeInactive, [&](SceneObject& o) {
        found = o.GetComponent(type);
        return found == nullptr;
    });
    return found;
}

SceneObject* World::FindObject(const std::string& name) const {
    SceneObject* found = nullptr;
    ForEachObject(false, [&](SceneObject& o) {
        if (o.Name() == name)
            found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> World::FindObjectsWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    ForEachObject(false, [&](SceneObject& o) {
        if (o.CompareTag(tag))
            out.push_back(&o);
        return true;
    });
    return out;
}

std::vector<SceneObject*> World::RootObjects(int sceneId) const {
    std::vector<SceneObject*> out;
    for (const auto& o : _objects)
        if (o && !o->_transform._parent && o->_sceneId == sceneId && !o->IsBeingDestroyed())
            out.push_back(o.get());
    return out;
}

size_t World::ObjectCount() const {
    return _objects.size() - _objectHoles;
}

// ---- Moments ---------------------------------------------------------------------------------------------

void World::MergePending() {
    if (_startedHoles == 0 && _pendingInsert.empty())
        return; // nothing moved: every index is still right
    if (_startedHoles > 0) {
        size_t w = 0;
        for (size_t r = 0; r < _started.size(); ++r)
            if (_started[r])
                _started[w++] = _started[r];
        _started.resize(w);
        _startedHoles = 0;
    }
    if (!_pendingInsert.empty()) {
        auto before = [](const Component* x, const Component* y) {
            return x->_order != y->_order ? x->_order < y->_order : x->_sequence < y->_sequence;
        };
        const size_t sortedEnd = _started.size();
        for (auto& h : _pendingInsert) {
            Component* c = h.Get();
            if (!c)
                continue;
            c->_inPendingVector = false;
            if (!c->_pendingInsert)
                continue;
            c->_pendingInsert = false;
            _started.push_back(c);
        }
        _pendingInsert.clear();
        std::sort(_started.begin() + static_cast<std::ptrdiff_t>(sortedEnd), _started.end(), before);
        std::inplace_merge(_started.begin(), _started.begin() + static_cast<std::ptrdiff_t>(sortedEnd),
                           _started.end(), before);
    }
    for (size_t i = 0; i < _started.size(); ++i)
        _started[i]->_listIndex = static_cast<int32_t>(i);
    _momentListsStale = true;
}

void World::RebuildMomentLists() {
    for (auto& list : _momentLists)
        list.clear();
    for (size_t i = 0; i < _started.size(); ++i) {
        const Component* c = _started[i];
        if (!c)
            continue;
        const TypeInfo* t = c->_exactType;
        const uint8_t moments =
            t && t->typeIndex == std::type_index(typeid(*c)) ? t->moments : TypeInfo::kMomentAll;
        for (int m = 0; m < 3; ++m)
            if (moments & (1u << m))
                _momentLists[m].push_back(static_cast<uint32_t>(i));
    }
    _momentListsStale = false;
}

void World::RunFirstFrames() {
    // Components that become live during first-frame calls get theirs in the same pass.
    for (int round = 0; round < 16 && !_startQueue.empty(); ++round) {
        std::vector<Handle<Component>> queue = std::move(_startQueue);
        _startQueue.clear();
        std::vector<Component*> comps;
        for (auto& h : queue)
            if (Component* c = h.Get()) {
                c->_startQueued = false;
                if (c->_live && !c->_started)
                    comps.push_back(c);
            }
        std::stable_sort(comps.begin(), comps.end(), [](const Component* a, const Component* b) {
            return a->_order != b->_order ? a->_order < b->_order : a->_sequence < b->_sequence;
        });
        std::vector<Handle<Component>> handles(comps.begin(), comps.end());
        for (auto& h : handles) {
            Component* c = h.Get();
            if (!c || !c->_live || c->_started)
                continue;
            c->_started = true;
            Guard(c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
            c = h.Get();
            if (c && c->_live && c->_listIndex < 0 && !c->_pendingInsert) {
                c->_pendingInsert = true;
                if (!c->_inPendingVector) {
                    c->_inPendingVector = true;
                    _pendingInsert.emplace_back(c);
                }
            }
        }
    }
    MergePending();
}

void World::Dispatch(void (Component::*moment)(), int momentIndex, const char* name) {
    if (_dispatchDepth == 0) {
        MergePending();
        if (_momentListsStale)
            RebuildMomentLists();
    }
    auto call = [&](Component* c) {
        try {
            (c->*moment)();
        } catch (const std::exception& e) {
            const TypeInfo* t = c->Type();
            Log::Error(std::string("Exception in ") + (t ? t->shortName : "component") + "." + name + ": " +
                       e.what());
        }
    };
    ++_dispatchDepth;
    if (_momentListsStale) {
        // A dispatch inside another one, after _started changed: every started component, in order.
        const size_t n = _started.size();
        for (size_t i = 0; i < n && i < _started.size(); ++i)
            if (Component* c = _started[i])
                call(c);
    } else {
        // Entries stay valid while dispatching: _started only gains holes until the next merge.
        const std::vector<uint32_t>& list = _momentLists[momentIndex];
        const size_t n = list.size();
        for (size_t i = 0; i < n && i < list.size(); ++i)
            if (list[i] < _started.size())
                if (Component* c = _started[list[i]])
                    call(c);
    }
    --_dispatchDepth;
}

void World::RunPhysicsStepCalls() {
    Dispatch(&Component::OnPhysicsStep, 0, "OnPhysicsStep");
}

void World::RunFrameCalls() {
    Dispatch(&Component::OnFrame, 1, "OnFrame");
}

void World::RunLateFrameCalls() {
    Dispatch(&Component::OnLateFrame, 2, "OnLateFrame");
}

void World::RunQuitCalls() {
    std::vector<Handle<Component>> comps;
    for (auto& o : _objects)
        if (o && !o->_dormant && o->ActiveInHierarchy())
            for (auto& c : o->_components)
                if (c->_created)
                    comps.emplace_back(c.get());
    std::stable_sort(comps.begin(), comps.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
        const Component* x = a.Get();
        const Component* y = b.Get();
        return x->_order != y->_order ? x->_order < y->_order : x->_sequence < y->_sequence;
    });
    for (auto& h : comps)
        if (Component* c = h.Get())
            Guard(c, "OnQuit", [c] { c->OnQuit(); });
}

} // namespace engine
