/*
 * Reuses scene objects instead of destroying them: each template has a pool with a queue of parked
 * instances and a list of those handed out. HandOut moves an instance from the queue, or a new
 * copy, to inUse, and Destroy moves it back. The bookkeeping lives in one static State shared by
 * the static methods, while the ObjectPooler component in the world parents the containers and
 * runs the delayed give-backs. When that component is destroyed, the whole state is dropped with
 * it.
 */
#include "framework/core/design_patterns/object_pooler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/world.h"
#include "engine/diag/log.h"

namespace TovrinTools::Core::DesignPatterns {

using engine::Handle;
using engine::SceneObject;

ObjectPooler::State& ObjectPooler::GetState() {
    static State state;
    return state;
}

ObjectPooler::Key ObjectPooler::KeyOf(const SceneObject& o) {
    // Slot 3 with generation 2 gives 0x300000002, so the same slot under another generation is
    // another key.
    return (static_cast<uint64_t>(o.SlotIndex()) << 32) | o.Generation();
}

ObjectPooler& ObjectPooler::Instance() {
    State& s = GetState();
    engine::World& world = engine::World::Current();
    if (s.instance.IsEmpty()) {
        ObjectPooler* found = world.FindFirst<ObjectPooler>();
        if (!found) {
            SceneObject* holder = world.CreateObject(kObjectName);
            found = holder->AddComponent<ObjectPooler>();
        }
        s.instance = Handle<ObjectPooler>(found);
    }
    world.MarkPersistent(&s.instance->Owner());
    return *s.instance;
}

void ObjectPooler::ResetClassState() {
    GetState() = State{};
}

void ObjectPooler::OnDestroyed() {
    State& s = GetState();
    // A second ObjectPooler that goes away must not wipe the pools of the registered one.
    if (s.instance.Get() == this)
        s = State{};
}

ObjectPooler::Pool* ObjectPooler::FindPool(const SceneObject& templateObject) {
    State& s = GetState();
    auto it = s.byTemplate.find(KeyOf(templateObject));
    return it == s.byTemplate.end() ? nullptr : &s.pools[it->second];
}

ObjectPooler::Pool& ObjectPooler::PoolOf(const SceneObject& templateObject) {
    if (Pool* pool = FindPool(templateObject))
        return *pool;
    throw std::out_of_range("no pool for the template \"" + templateObject.Name() + "\"");
}

void ObjectPooler::CreatePool(SceneObject& templateObject) {
    if (FindPool(templateObject))
        throw std::logic_error("the template \"" + templateObject.Name() + "\" already has a pool");
    ObjectPooler& pooler = Instance();
    engine::World& world = engine::World::Current();
    SceneObject* container = world.CreateObject(templateObject.Name());
    container->GetTransform().SetParent(&pooler.Owner(), true);
    State& s = GetState();
    // The size before the append is the new pool's index: 2 when two pools exist.
    s.byTemplate[KeyOf(templateObject)] = s.pools.size();
    s.pools.push_back(Pool{Handle<SceneObject>(&templateObject), {}, {}, Handle<SceneObject>(container)});
}

void ObjectPooler::SetPoolSize(SceneObject& templateObject, int size) {
    // An existing pool keeps its size; it is neither grown nor shrunk.
    if (FindPool(templateObject))
        return;
    CreatePool(templateObject);
    for (int i = 0; i < size; ++i) {
        SceneObject& made = InstantiateSceneObject(templateObject);
        PoolOf(templateObject).queue.emplace_back(&made);
    }
}

void ObjectPooler::SetPoolSize(const engine::Component& templateComponent, int size) {
    SetPoolSize(templateComponent.Owner(), size);
}

SceneObject& ObjectPooler::InstantiateSceneObject(SceneObject& templateObject) {
    Pool& pool = PoolOf(templateObject);
    SceneObject& container = pool.poolsParent.Deref();
    SceneObject* copy = engine::World::Current().Instantiate(templateObject, &container, false);
    // The copy is in neither list yet, hence the + 1: with 2 parked and 3 in use the container's
    // name starts with "[6]".
    container.SetName("[" + std::to_string(pool.queue.size() + pool.inUse.size() + 1) + "] " +
                      templateObject.Name());
    // Copies stay inactive until HandOut has placed them.
    copy->SetActive(false);
    return *copy;
}

SceneObject& ObjectPooler::HandOut(SceneObject& templateObject, const engine::Vec3& position,
                                   const engine::Quat& rotation, SceneObject* parent) {
    if (!FindPool(templateObject))
        CreatePool(templateObject);
    SceneObject* instance = nullptr;
    // The instance that waited longest; parked instances that went away with something else are skipped.
    Pool& pool = PoolOf(templateObject);
    while (!instance && !pool.queue.empty()) {
        instance = pool.queue.front().Get();
        pool.queue.pop_front();
    }
    if (!instance)
        instance = &InstantiateSceneObject(templateObject);
    pool.inUse.emplace_back(instance);
    // Reparented first, keeping its world placement, then placed: the same end as placing it and then
    // reparenting, with the world placement worked out once.
    engine::Transform& t = instance->GetTransform();
    t.SetParent(parent, true);
    t.SetPosition(position);
    t.SetRotation(rotation);
    instance->SetActive(true);
    return *instance;
}

void ObjectPooler::Destroy(const Handle<SceneObject>& obj) {
    SceneObject* o = obj.Get();
    if (!o || o->IsBeingDestroyed()) {
        engine::Log::Error("The object you want to destroy is null");
        return;
    }
    State& s = GetState();
    // An early give-back cancels the delayed one. Left running, that routine would take the
    // instance back from whoever received it next, since reuse keeps the same key and handle.
    if (auto it = s.pending.find(KeyOf(*o)); it != s.pending.end()) {
        const engine::RoutineId routine = it->second;
        s.pending.erase(it);
        if (ObjectPooler* pooler = s.instance.Get())
            pooler->StopRoutine(routine);
    }
    for (Pool& pool : s.pools) {
        auto found = std::find(pool.inUse.begin(), pool.inUse.end(), obj);
        if (found == pool.inUse.end())
            continue;
        pool.inUse.erase(found);
        pool.queue.push_back(obj);
        o->SetActive(false);
        o->GetTransform().SetParent(pool.poolsParent.Get(), true);
        return;
    }
    // Reached by an object in no inUse list, such as one that never came from a pool or one
    // already parked; it is really destroyed, and HandOut later skips its dead handle in the
    // queue.
    engine::Log::Error(o->ToString() + " template not found, destroying");
    engine::World::Current().Destroy(o);
}

void ObjectPooler::Destroy(const Handle<engine::Component>& obj) {
    engine::Component* c = obj.Get();
    Destroy(c && !c->IsBeingDestroyed() ? Handle<SceneObject>(&c->Owner()) : Handle<SceneObject>());
}

engine::Routine ObjectPooler::GiveBackLater(Handle<SceneObject> obj, Key key, float t) {
    co_await engine::WaitSeconds{t};
    // Removed before Destroy, which would otherwise find the entry and stop this routine while it
    // is still running.
    GetState().pending.erase(key);
    Destroy(obj);
}

void ObjectPooler::Destroy(const Handle<SceneObject>& obj, float t) {
    SceneObject* o = obj.Get();
    if (!o) {
        engine::Log::Error("The object you want to destroy is null");
        return;
    }
    State& s = GetState();
    // One delay per object: pending holds a single routine for each key, and overwriting it would
    // leave the first one beyond cancelling.
    if (s.pending.count(KeyOf(*o)))
        throw std::logic_error("a delayed give-back is already pending for \"" + o->Name() + "\"");
    // Taken before the routine starts, because one that finishes at once may already have
    // destroyed the object.
    const Key key = KeyOf(*o);
    const engine::RoutineId routine = Instance().StartRoutine(GiveBackLater(obj, key, t));
    // A routine with nothing to wait for has already run; only a waiting one is pending.
    if (engine::RoutineScheduler::Current().IsRunning(routine))
        GetState().pending[key] = routine;
}

void ObjectPooler::Destroy(const Handle<engine::Component>& obj, float t) {
    engine::Component* c = obj.Get();
    Destroy(c ? Handle<SceneObject>(&c->Owner()) : Handle<SceneObject>(), t);
}

void ObjectPooler::ReleasePoolObjects(const SceneObject& templateObject) {
    // Copied first: each give-back changes the list.
    const std::vector<Handle<SceneObject>> handedOut = PoolOf(templateObject).inUse;
    // Last handed out, first parked: A, B, C join the queue as C, B, A, so C is reused before A.
    for (auto it = handedOut.rbegin(); it != handedOut.rend(); ++it)
        Destroy(*it);
}

void ObjectPooler::ReleasePoolObjects(const engine::Component& templateComponent) {
    ReleasePoolObjects(templateComponent.Owner());
}

void ObjectPooler::ReleaseAllPoolsObjects() {
    // Collected first, so that no loop over the pools is open while give-backs run. A pool whose
    // template is gone is passed over and its instances stay out.
    std::vector<Handle<SceneObject>> templates;
    for (const Pool& pool : GetState().pools)
        templates.push_back(pool.templateObject);
    for (const auto& t : templates)
        if (const SceneObject* o = t.Get())
            ReleasePoolObjects(*o);
}

size_t ObjectPooler::QueuedCount(const SceneObject& templateObject) {
    const Pool* pool = FindPool(templateObject);
    // Parked handles whose object has gone still count until HandOut pops them.
    return pool ? pool->queue.size() : 0;
}

size_t ObjectPooler::InUseCount(const SceneObject& templateObject) {
    const Pool* pool = FindPool(templateObject);
    return pool ? pool->inUse.size() : 0;
}

SceneObject* ObjectPooler::Container(const SceneObject& templateObject) {
    const Pool* pool = FindPool(templateObject);
    return pool ? pool->poolsParent.Get() : nullptr;
}

bool ObjectPooler::HasPendingGiveBack(const SceneObject& obj) {
    // False again once the wait ends or the object is given back early.
    return GetState().pending.count(KeyOf(obj)) > 0;
}

} // namespace TovrinTools::Core::DesignPatterns
