#include "engine/physics/physics_world.h"

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rope.h"

namespace engine {

using namespace physics_detail;

namespace {
template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

template <class T>
void MarkIn(std::vector<T*>& marked, T& item) {
    if (item.Mark().marked)
        return;
    item.Mark().marked = true;
    marked.push_back(&item);
}

// Takes an item that leaves the world out of the marked ones and out of the step's batch.
template <class T>
void UnmarkIn(std::vector<T*>& marked, std::vector<T*>& batch, T& item) {
    if (!item.Mark().marked)
        return;
    item.Mark().marked = false;
    EraseOne(marked, &item);
    std::replace(batch.begin(), batch.end(), &item, static_cast<T*>(nullptr));
}

// Calls `look` on each marked item in the order they joined; an item stays marked for the next step when
// `again` says so. Items marked meanwhile wait for the next step, unless they are in this batch already.
template <class T, class Look, class Again>
void LookAtMarked(std::vector<T*>& marked, std::vector<T*>& batch, Look look, Again again) {
    batch.swap(marked);
    marked.clear();
    std::sort(batch.begin(), batch.end(), [](T* a, T* b) { return a->Mark().order < b->Mark().order; });
    for (size_t i = 0; i < batch.size(); ++i) {
        if (T* item = batch[i])
            look(*item);
        if (T* item = batch[i]) {
            if (again(*item))
                marked.push_back(item);
            else
                item->Mark().marked = false;
        }
    }
    batch.clear();
}

// Bullet's world, with one saving: its motion prediction visits every dynamic body, sleeping ones too.
// A sleeping body has no velocity (Bullet clears it when the island falls asleep), so its prediction is
// its own pose, and nothing reads a sleeping body's prediction; it is skipped. Whatever wakes a body
// (a contact, a push, a new pose) does so before the next prediction, which then covers it.
struct OwnSoftSolver {
    btDefaultSoftBodySolver softSolver; // made before the world, which keeps a pointer to it
};

class BulletWorld final : private OwnSoftSolver, public btSoftRigidDynamicsWorld {
public:
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
        : btSoftRigidDynamicsWorld(dispatcher, broadphase, solver, config, &softSolver) {}

protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive())
                continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
        softSolver.predictMotion(static_cast<float>(timeStep));
    }
};
} // namespace

int physics_groups::MaskOf(int group) {
    constexpr int kAnyDynamic = kDynamic | kLoosePiece;
    switch (group) {
    case kScenery:
        return kAnyDynamic | kBodyTrigger | kRope;
    case kSceneryTrigger:
        return kAnyDynamic | kKinematic | kBodyTrigger;
    case kDynamic:
        return kScenery | kSceneryTrigger | kAnyDynamic | kKinematic | kBodyTrigger;
    case kLoosePiece:
        return kScenery | kSceneryTrigger | kDynamic | kKinematic | kBodyTrigger;
    case kKinematic:
        return kSceneryTrigger | kAnyDynamic | kBodyTrigger;
    case kBodyTrigger:
        return kScenery | kSceneryTrigger | kAnyDynamic | kKinematic | kBodyTrigger;
    case kRope:
        return kScenery;
    default:
        return 0;
    }
}

PhysicsWorld::PhysicsWorld() {
    // Bullet's pools start at 4096 contact manifolds and pair algorithms, megabytes written through at
    // start-up; a level meets a few hundred at most, and past the pool Bullet allocates each one on its own.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    _config = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world =
        std::make_unique<BulletWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    // Bounding boxes of objects that did not move are kept; moved ones are updated where they are moved.
    _world->setForceUpdateAllAabbs(false);
    gDeactivationTime = kSleepSeconds; // Bullet's own, shared by every world: the same value in each
    _softInfo = std::make_unique<btSoftBodyWorldInfo>();
    _softInfo->m_broadphase = _broadphase.get();
    _softInfo->m_dispatcher = _dispatcher.get();
    _softInfo->m_sparsesdf.Initialize();
    SetGravity(_gravity);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world let go of it: copies, since each removes itself.
    for (Rope* r : std::vector<Rope*>(_ropes))
        r->OnDisable();
    for (Body* b : std::vector<Body*>(_bodies))
        b->OnDisable();
    for (Collider* c : std::vector<Collider*>(_standalone))
        c->DropStandalone(*this);
    _world.reset();
}

PhysicsWorld* PhysicsWorld::Current() {
    return CurrentScope<PhysicsWorld>::Find();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    _gravity = gravity;
    _world->setGravity(ToBt(gravity));
    _softInfo->m_gravity = ToBt(gravity);
    for (Body* b : _bodies)
        if (b->UseGravity())
            b->SetUseGravity(true);
}

void PhysicsWorld::AddBody(Body& body) {
    _bodies.push_back(&body);
    body.Mark().order = ++_joined;
    MarkBody(body);
}
void PhysicsWorld::RemoveBody(Body& body) {
    EraseOne(_bodies, &body);
    UnmarkIn(_markedBodies, _bodyBatch, body);
}
void PhysicsWorld::AddStandalone(Collider& collider) {
    _standalone.push_back(&collider);
    collider.Mark().order = ++_joined;
    MarkStandalone(collider);
}
void PhysicsWorld::RemoveStandalone(Collider& collider) {
    EraseOne(_standalone, &collider);
    UnmarkIn(_markedStandalone, _standaloneBatch, collider);
}
void PhysicsWorld::MarkBody(Body& body) {
    MarkIn(_markedBodies, body);
}
void PhysicsWorld::MarkStandalone(Collider& collider) {
    MarkIn(_markedStandalone, collider);
}
void PhysicsWorld::AddRope(Rope& rope) {
    _ropes.push_back(&rope);
}
void PhysicsWorld::RemoveRope(Rope& rope) {
    EraseOne(_ropes, &rope);
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (dt <= 0)
        return;
    if (dt != _stepSeconds) {
        _stepSeconds = dt;
        for (Body* b : _bodies)
            b->ApplyDamping();
    }
    PushMovedTransforms();
    _sweeps.clear();
    for (Body* b : _bodies)
        if (Vec3 start; b->SweepStart(start))
            _sweeps.emplace_back(b, start);
    _world->stepSimulation(dt, 0);
    for (auto& [body, start] : _sweeps)
        body->SweepFrom(start);
    ++_steps;
    for (Body* b : _bodies)
        b->StepAlone(dt);
    PullBodyPoses();
    // The ropes' distance cache drops cells unused for 256 steps; its sweep walks the whole table, so it
    // runs every 16th step with a lifetime counted in sweeps. Cells it drops are computed again alike.
    if (!_ropes.empty() && _steps % kCacheSweepSteps == 0)
        _softInfo->m_sparsesdf.GarbageCollect(256 / kCacheSweepSteps);
    CollectOverlaps();
    std::vector<OverlapPair> entered;
    std::set_difference(_scratch.begin(), _scratch.end(), _overlaps.begin(), _overlaps.end(),
                        std::back_inserter(entered));
    std::swap(_overlaps, _scratch);
    DeliverEntered(entered);
}

void PhysicsWorld::PushMovedTransforms() {
    // Bodies and colliders that nothing moved, woke or joined since the last step are not looked at.
    LookAtMarked(
        _markedBodies, _bodyBatch, [](Body& b) { b.PushIfMoved(); }, [](Body& b) { return b.NeedsPush(); });
    LookAtMarked(
        _markedStandalone, _standaloneBatch, [](Collider& c) { c.SyncStandalone(); },
        [](Collider& c) { return c.NeedsSync(); });
    for (Rope* r : _ropes)
        r->MoveEnds();
}

void PhysicsWorld::PullBodyPoses() {
    for (Body* b : _bodies)
        b->PullPose();
    for (Rope* r : _ropes)
        r->Settle();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    switch (static_cast<PhysicsProxyKind>(object->getUserIndex())) {
    case PhysicsProxyKind::Standalone:
        return static_cast<Collider*>(object->getUserPointer());
    case PhysicsProxyKind::Body:
        return static_cast<Body*>(object->getUserPointer())->ColliderAt(childIndex);
    default:
        return nullptr;
    }
}

void PhysicsWorld::CollectOverlaps() {
    _scratch.clear();
    const int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->hasContactResponse() && b->hasContactResponse())
            continue; // two solid objects: contacts, not trigger business
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            if (point.getDistance() > 0)
                continue;
            Collider* ca = ColliderOf(a, point.m_index0);
            Collider* cb = ColliderOf(b, point.m_index1);
            if (!ca || !cb || &ca->Owner() == &cb->Owner())
                continue;
            if (!ca->IsTrigger() && !cb->IsTrigger())
                continue;
            if (!ca->IsTrigger() || (cb->IsTrigger() && cb->InstanceId() < ca->InstanceId()))
                std::swap(ca, cb);
            _scratch.push_back(
                {ca->InstanceId(), cb->InstanceId(), Handle<Collider>(ca), Handle<Collider>(cb)});
        }
    }
    std::sort(_scratch.begin(), _scratch.end());
    _scratch.erase(std::unique(_scratch.begin(), _scratch.end(),
                               [](const OverlapPair& x, const OverlapPair& y) {
                                   return x.first == y.first && x.second == y.second;
                               }),
                   _scratch.end());
}

namespace {
bool TakesPart(const Collider* c) {
    return c && !c->IsBeingDestroyed() && c->IsAttached() && c->IsActiveAndEnabled();
}

// Tells every enabled component of `target`'s object about `other`.
void Tell(const Handle<Collider>& target, const Handle<Collider>& other) {
    Collider* t = target.Get();
    if (!TakesPart(t) || !TakesPart(other.Get()))
        return;
    std::vector<Handle<Component>> components;
    for (const auto& c : t->Owner().Components())
        components.emplace_back(c.get());
    for (const auto& h : components) {
        Component* c = h.Get();
        Collider* o = other.Get();
        if (!TakesPart(target.Get()) || !TakesPart(o))
            return; // a call before this one switched a side off or destroyed it
        if (!c || c->IsBeingDestroyed() || !c->IsActiveAndEnabled())
            continue;
        World::Guard(c, "OnTriggerEntered", [c, o] { c->OnTriggerEntered(*o); });
    }
}
} // namespace

void PhysicsWorld::DeliverEntered(std::vector<OverlapPair>& entered) {
    for (const OverlapPair& pair : entered) {
        if (!TakesPart(pair.a.Get()) || !TakesPart(pair.b.Get()))
            continue;
        ++_triggerEvents;
        Tell(pair.a, pair.b);
        Tell(pair.b, pair.a);
    }
}

void PhysicsWorld::Report(Json& report) {
    report["physics"] = {{"steps", _steps},
                         {"bodies", _bodies.size()},
                         {"collision_objects", _world->getNumCollisionObjects()},
                         {"ropes", _ropes.size()},
                         {"trigger_entries", _triggerEvents}};
}

} // namespace engine
