#pragma once
// The world: every scene object of the run, their scenes, the order of component moments, searches,
// copying and destruction.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/scene_object.h"

namespace engine {

// Scene ids with a meaning of their own.
inline constexpr int kPersistentScene = -1; // objects marked to survive scene loads
inline constexpr int kAssetScene = -2;      // dormant templates of prefab assets

struct SceneRecord {
    int id = 0;
    std::string name;
    bool loaded = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running program (the last one constructed that still exists).
    static World& Current();
    static bool HasCurrent();

    // ---- Objects ----
    // A new active object under `parent` (or at the root of `sceneId`, by default the active scene).
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr,
                              int sceneId = INT32_MIN);
    // Objects being built from data: no moments run until FinishBuilding.
    SceneObject* CreateBuildingObject(const std::string& name, SceneObject* parent, int sceneId);
    void FinishBuilding(const std::vector<SceneObject*>& roots);

    // Deep copy of `source` with its components' designer-set values; references inside the copied tree
    // point to the copies. With a parent, local placement is copied unless `worldPositionStays`.
    SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr,
                             bool worldPositionStays = false);
    SceneObject* Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // The copy both of those and the prefab instances of scene files make: a building copy of `source`'s
    // tree (names, flags, placement, components with their designer-set values; references inside the tree
    // point to the copies), put under `parent` with the same local values, or at the root of `sceneId`.
    // Nothing of it runs before FinishBuilding.
    SceneObject* CopyBuilding(const SceneObject& source, SceneObject* parent, int sceneId);

    // Destruction at the end of the frame, or `delay` seconds of game time later.
    void Destroy(SceneObject* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);
    // Destruction at once, for loaders and tests.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);

    void MarkPersistent(SceneObject* object);

    // ---- Searches (loaded scenes, active objects unless asked; dormant templates never) ----
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (size_t i : Holders<T>())
            if (const SceneObject* o = _objects[i].get(); Searchable(o, includeInactive))
                if (T* t = o->GetComponent<T>())
                    return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (size_t i : Holders<T>())
            if (const SceneObject* o = _objects[i].get(); Searchable(o, includeInactive))
                for (const auto& c : o->_components)
                    if (auto* t = ComponentCast<T>(c.get()); t && !c->IsBeingDestroyed())
                        out.push_back(t);
        return out;
    }
    Component* FindFirst(const TypeInfo& type, bool includeInactive = false) const;
    SceneObject* FindObject(const std::string& name) const;
    std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;
    // Visits objects in creation order; the visitor returns false to stop.
    template <class Visit>
    void ForEachObject(bool includeInactive, Visit&& visit) const {
        // Index loop: a visitor may create objects.
        for (size_t i = 0; i < _objects.size(); ++i)
            if (SceneObject* o = _objects[i].get(); Searchable(o, includeInactive) && !visit(*o))
                return;
    }
    // Visits, in creation order, the active objects with a layout rectangle whose parent has none: the tops
    // of the user-interface trees.
    template <class Visit>
    void ForEachRectRoot(Visit&& visit) {
        if (_rectRootsBuiltAt != _holdingVersion + _rectVersion) {
            _rectRoots.clear();
            for (size_t i = 0; i < _objects.size(); ++i)
                if (const SceneObject* o = _objects[i].get(); o && IsRectRoot(*o))
                    _rectRoots.push_back(i);
            _rectRootsBuiltAt = _holdingVersion + _rectVersion;
        }
        for (size_t n = _rectRoots.size(), k = 0; k < n && k < _rectRoots.size(); ++k) {
            const size_t i = _rectRoots[k];
            if (SceneObject* o = i < _objects.size() ? _objects[i].get() : nullptr;
                o && Searchable(o, false) && IsRectRoot(*o))
                visit(*o);
        }
    }
    // An object's rectangle or parent changed: the next visit of the rectangle tops looks again.
    void RectTreesChanged() { ++_rectVersion; }
    std::vector<SceneObject*> RootObjects(int sceneId) const;
    size_t ObjectCount() const;
    // A number that moves on whenever a component or an object comes or goes, or built objects can be
    // found: code that keeps what a search found looks again when it changed.
    uint64_t HoldingVersion() const { return _holdingVersion; }
    // A number that moves on whenever an object gets another parent or another place among its siblings:
    // with HoldingVersion, code that keeps what it found in a tree looks again when either moved on.
    uint64_t HierarchyVersion() const { return _hierarchyVersion; }
    void HierarchyChanged() { ++_hierarchyVersion; }

    // ---- Scenes ----
    int AddScene(const std::string& name);
    SceneRecord* FindScene(const std::string& name);
    SceneRecord* FindScene(int id);
    const std::vector<SceneRecord>& Scenes() const { return _scenes; }
    const std::string& SceneName(int id) const;
    int ActiveScene() const { return _activeScene; }
    void SetActiveScene(int id) { _activeScene = id; }
    // Destroys every object of the scene at once, except those marked persistent.
    void UnloadSceneObjects(int sceneId);

    // ---- Moments (called by the runtime in frame order) ----
    void RunFirstFrames();
    void RunPhysicsStepCalls();
    void RunFrameCalls();
    void RunLateFrameCalls();
    // The game time that delayed destruction counts in; the runtime sets it each frame.
    void SetGameTime(double gameTime) { _gameTime = gameTime; }
    // Destroys what is due now.
    void ProcessDestroyQueue();
    // Tells every created component of an active object that the application quits.
    void RunQuitCalls();
    // Destroys every object (the end of the run).
    void DestroyAll();

    // Runs a moment call, logging an exception instead of letting it end the frame.
    template <class F>
    static void Guard(const Component* c, const char* moment, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            LogMomentError(c, moment, e.what());
        }
    }
    static void LogMomentError(const Component* c, const char* moment, const char* what);

    // Hooks into the object lifecycle, for subsystems (physics, user interface).
    using ObjectHook = std::function<void(SceneObject&)>;
    void OnObjectDestroying(ObjectHook hook) { _destroyHooks.push_back(std::move(hook)); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    SceneObject* NewObject(const std::string& name, SceneObject* parent, int sceneId, bool building);
    void AttachComponent(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type);
    // The activity of `o` in the hierarchy turns on (off): flags updated, moments run.
    void ActivateTree(SceneObject& o);
    void DeactivateTree(SceneObject& o);
    void CreateAndEnable(std::vector<Component*>& components); // in execution order
    void Enable(Component& c);
    void Disable(Component& c);
    void QueueStart(Component& c);
    void Unlist(Component& c);
    void MergePending();
    // `momentIndex` is the moment's bit position in TypeInfo::moments and its list in _momentLists.
    void Dispatch(void (Component::*moment)(), int momentIndex, const char* name);
    void RebuildMomentLists();
    void SetSceneRecursive(SceneObject& o, int sceneId);
    void CollectTree(SceneObject& o, std::vector<SceneObject*>& out);
    void ActivateCollect(SceneObject& o, std::vector<Component*>& out);
    void DeactivateCollect(SceneObject& o, std::vector<Handle<Component>>& out);
    // Reusable buffers for the lifecycle paths, which may nest (an OnEnable activating another tree).
    template <class T>
    class Scratch {
    public:
        explicit Scratch(std::vector<std::vector<T>>& pool, int& depth) : _pool(pool), _depth(depth) {
            if (static_cast<int>(_pool.size()) <= _depth)
                _pool.emplace_back();
            _buffer = &_pool[_depth++];
            _buffer->clear();
        }
        ~Scratch() { --_depth; }
        std::vector<T>& operator*() { return *_buffer; }
        std::vector<T>* operator->() { return _buffer; }

    private:
        std::vector<std::vector<T>>& _pool;
        int& _depth;
        std::vector<T>* _buffer;
    };
    std::vector<std::vector<Component*>> _componentScratch;
    int _componentScratchDepth = 0;
    std::vector<std::vector<Handle<Component>>> _handleScratch;
    int _handleScratchDepth = 0;
    void FreeObject(SceneObject* o);
    // The searches visit only the objects that hold a component of the searched class: per class, the
    // indexes in _objects of those objects, in creation order, made again after any component or object
    // came or went (_holdingVersion moved on).
    static bool Searchable(const SceneObject* o, bool includeInactive) {
        return o && !o->_dormant && !o->_building && !o->IsBeingDestroyed() &&
               (includeInactive || o->ActiveInHierarchy());
    }
    template <class T>
    const std::vector<size_t>& Holders() const {
        const size_t query = static_cast<size_t>(detail::CastQuery<T>());
        if (query >= _holders.size())
            _holders.resize(query + 1);
        HolderList& list = _holders[query];
        if (list.version != _holdingVersion) {
            list.objects.clear();
            for (size_t i = 0; i < _objects.size(); ++i) {
                const SceneObject* o = _objects[i].get();
                if (!o || o->_dormant)
                    continue;
                for (const auto& c : o->_components)
                    if (ComponentCast<T>(c.get())) {
                        list.objects.push_back(i);
                        break;
                    }
            }
            list.version = _holdingVersion;
        }
        return list.objects;
    }
    struct HolderList {
        uint64_t version = 0; // _holdingVersion starts at 1: a new list is made on first use
        std::vector<size_t> objects;
    };
    mutable std::vector<HolderList> _holders;
    uint64_t _holdingVersion = 1;
    uint64_t _hierarchyVersion = 0;
    static bool IsRectRoot(const SceneObject& o) {
        const SceneObject* parent = o._transform._parent;
        return o.Rect() && !(parent && parent->Rect());
    }
    std::vector<size_t> _rectRoots; // indexes in _objects, made again when either version below moved on
    uint64_t _rectVersion = 0;
    uint64_t _rectRootsBuiltAt = 0;
    // CopyBuilding for Instantiate: in the parent's scene, or the source's (the active one for a template).
    SceneObject* CopyUnder(const SceneObject& source, SceneObject* parent);
    SceneObject* CopyTree(const SceneObject& src, SceneObject* parent, int sceneId, CopyContext& ctx,
                          std::vector<std::pair<const Component*, Component*>>& pairs);

    std::vector<std::unique_ptr<SceneObject>> _objects; // creation order; null where destroyed
    size_t _objectHoles = 0;
    std::vector<Component*> _started; // started components in (order, sequence); null where removed
    size_t _startedHoles = 0;
    // Per moment (physics step, frame, late frame), the indexes in _started of the components whose class
    // overrides it, made again after _started changed; a dispatch skips the entries that went null.
    std::vector<uint32_t> _momentLists[3];
    bool _momentListsStale = true;
    // Live, started components waiting to enter _started; an entry whose flag was cleared is skipped.
    std::vector<Handle<Component>> _pendingInsert;
    std::vector<Handle<Component>> _startQueue; // live components waiting for their first frame
    uint64_t _nextSequence = 1;
    int _dispatchDepth = 0;

    struct PendingDestroy {
        Handle<Object> target;
        bool isObject;
        double due;
    };
    std::vector<PendingDestroy> _destroyQueue;
    double _gameTime = 0.0;

    std::vector<SceneRecord> _scenes;
    int _nextSceneId = 1;
    int _activeScene = 0;
    std::vector<ObjectHook> _destroyHooks;
    CurrentScope<World> _current{*this};
};

} // namespace engine
