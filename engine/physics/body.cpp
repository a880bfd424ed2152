#include "engine/physics/body.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "engine/diag/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/destruction.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {
bool GoodPositive(float v) {
    return v > 0 && std::isfinite(v);
}
bool GoodNotNegative(float v) {
    return v >= 0 && std::isfinite(v);
}
void RejectValue(const Body& body, const char* what, float value) {
    Log::Warning(body.ToString() + ": " + what + " " + std::to_string(value) + " ignored");
}
// Bullet's damping d slows by (1 - d)^dt per step; drag slows by 1 / (1 + drag * dt).
float BulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0)
        return 0.0f;
    return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
}
} // namespace

void Body::Describe(TypeBuilder<Body>& t) {
    t.Field("_mass", &Body::_mass, checks::Positive<float>).Alias("mass");
    t.Field("_drag", &Body::_drag, checks::NotNegative<float>).Alias("drag");
    t.Field("_angularDrag", &Body::_angularDrag, checks::NotNegative<float>).Alias("angularDrag");
    t.Field("_useGravity", &Body::_useGravity).Alias("useGravity");
    t.Field("_isKinematic", &Body::_isKinematic).Alias("isKinematic");
    t.Field("_freezePositionX", &Body::_freezePositionX).Alias("freezePositionX");
    t.Field("_freezePositionY", &Body::_freezePositionY).Alias("freezePositionY");
    t.Field("_freezePositionZ", &Body::_freezePositionZ).Alias("freezePositionZ");
    t.Field("_freezeRotationX", &Body::_freezeRotationX).Alias("freezeRotationX");
    t.Field("_freezeRotationY", &Body::_freezeRotationY).Alias("freezeRotationY");
    t.Field("_freezeRotationZ", &Body::_freezeRotationZ).Alias("freezeRotationZ");
    t.Field("_continuous", &Body::_continuous).Alias("continuous");
}

Body::Body() = default;

Body::~Body() {
    GetTransform().Unwatch(*this);
    if (_world && _inWorld)
        Leave();
    if (_world && _mark.marked)
        _world->RemoveBody(*this);
}

// ---- Settings --------------------------------------------------------------------------------------------

namespace {

// The first solid collider, other than the body itself and dynamic bodies, that a sweep moving along
// `motion` runs into (never one it moves away from or along).
struct WallSweep : btCollisionWorld::ClosestConvexResultCallback {
    WallSweep(const btCollisionObject* me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), _me(me), _motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == _me || !other->hasContactResponse() || !other->isStaticOrKinematicObject())
            return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override {
        const btVector3 normal = normalInWorld ? result.m_hitNormalLocal
                                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     result.m_hitNormalLocal;
        if (normal.dot(_motion) >= -1e-6f * _motion.length())
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorld);
    }
    const btCollisionObject* _me;
    btVector3 _motion;
};

} // namespace

bool Body::SweepStart(Vec3& start) const {
    if (!_continuous || _sweepRadius <= 0.0f || !_rigid || !_inWorld || _alone || _isKinematic)
        return false;
    start = FromBt(_rigid->getWorldTransform() * ToBt(_sweepCentre));
    return true;
}

void Body::SweepFrom(const Vec3& start) {
    btRigidBody& rb = *_rigid;
    btTransform pose = rb.getWorldTransform();
    const btVector3 from = ToBt(start);
    const btVector3 to = pose * ToBt(_sweepCentre);
    if ((to - from).length() <= _sweepRadius || !_world)
        return;
    btSphereShape sphere(_sweepRadius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    WallSweep sweep(&rb, from, to);
    sweep.m_collisionFilterGroup = rb.getBroadphaseProxy()->m_collisionFilterGroup;
    sweep.m_collisionFilterMask = rb.getBroadphaseProxy()->m_collisionFilterMask;
    _world->Bullet().convexSweepTest(&sphere, a, b, sweep);
    if (!sweep.hasHit())
        return;
    pose.setOrigin(pose.getOrigin() + (from - to) * (1.0f - sweep.m_closestHitFraction));
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    const btVector3 normal = sweep.m_hitNormalWorld.normalized();
    const btVector3 v = rb.getLinearVelocity();
    if (const btScalar into = v.dot(normal); into < 0)
        rb.setLinearVelocity(v - normal * into);
}

void Body::SetContinuous(bool continuous) {
    _continuous = continuous;
    if (_rigid)
        Configure();
}

void Body::SetMass(float mass) {
    if (!GoodPositive(mass))
        return RejectValue(*this, "mass", mass);
    _mass = mass;
    if (_rigid)
        Configure();
}

void Body::SetDrag(float drag) {
    if (!GoodNotNegative(drag))
        return RejectValue(*this, "drag", drag);
    _drag = drag;
    ApplyDamping();
}

void Body::SetAngularDrag(float drag) {
    if (!GoodNotNegative(drag))
        return RejectValue(*this, "angular drag", drag);
    _angularDrag = drag;
    ApplyDamping();
}

void Body::SetKinematic(bool kinematic) {
    if (_isKinematic == kinematic)
        return;
    _isKinematic = kinematic;
    _pendingVelocity = _pendingAngular = _pendingImpulse = Vec3(0.0f);
    if (!_rigid)
        return;
    Leave();
    _rigid->setLinearVelocity(btVector3(0, 0, 0));
    _rigid->setAngularVelocity(btVector3(0, 0, 0));
    _rigid->clearForces();
    Configure();
    Join();
}

void Body::SetLoosePiece(bool loose) {
    if (_loosePiece == loose)
        return;
    _loosePiece = loose;
    if (_inWorld) { // its pairs are made again for the group it is now in
        Leave();
        Join();
    }
}

void Body::SetUseGravity(bool use) {
    _useGravity = use;
    if (_rigid)
        Configure();
}

void Body::SetFrozenPosition(glm::bvec3 frozen) {
    _freezePositionX = frozen.x;
    _freezePositionY = frozen.y;
    _freezePositionZ = frozen.z;
    if (_rigid)
        Configure();
}

void Body::SetFrozenRotation(glm::bvec3 frozen) {
    _freezeRotationX = frozen.x;
    _freezeRotationY = frozen.y;
    _freezeRotationZ = frozen.z;
    if (_rigid)
        Configure();
}

// ---- Motion ----------------------------------------------------------------------------------------------

Vec3 Body::Velocity() const {
    return _rigid ? FromBt(_rigid->getLinearVelocity()) : _pendingVelocity;
}

void Body::SetVelocity(const Vec3& velocity) {
    if (_isKinematic)
        return; // a kinematic body moves only with its transform
    if (!_rigid) {
        _pendingVelocity = velocity;
        return;
    }
    _rigid->setLinearVelocity(ToBt(velocity) * _rigid->getLinearFactor());
    _rigid->activate(true);
}

Vec3 Body::AngularVelocity() const {
    return _rigid ? FromBt(_rigid->getAngularVelocity()) : _pendingAngular;
}

void Body::SetAngularVelocity(const Vec3& radiansPerSecond) {
    if (_isKinematic)
        return;
    if (!_rigid) {
        _pendingAngular = radiansPerSecond;
        return;
    }
    _rigid->setAngularVelocity(ToBt(radiansPerSecond) * _rigid->getAngularFactor());
    _rigid->activate(true);
}

void Body::AddImpulse(const Vec3& impulse) {
    if (_isKinematic)
        return;
    if (!_rigid) {
        _pendingImpulse += impulse;
        return;
    }
    _rigid->applyCentralImpulse(ToBt(impulse));
    _rigid->activate(true);
}

void Body::AddForce(const Vec3& force) {
    if (_isKinematic || !_rigid)
        return;
    _rigid->applyCentralForce(ToBt(force));
    _rigid->activate(true);
}

bool Body::IsSleeping() const {
    return _rigid && !_isKinematic && !_rigid->isActive();
}

void Body::WakeUp() {
    if (_rigid)
        _rigid->activate(true);
}

// ---- Life in the world -----------------------------------------------------------------------------------

void Body::OnEnable() {
    _world = PhysicsWorld::Current();
    if (!_world)
        return;
    // An unbroken piece of a breakable model holds still.
    if (SceneObject* parent = GetTransform().ParentObject())
        if (Breakable* model = parent->GetComponent<Breakable>(); model && !model->IsBroken(Owner()))
            _isKinematic = true;
    RebuildShape();
    _world->AddBody(*this);
    GetTransform().Watch(*this);
}

void Body::OnDisable() {
    if (!_world || !_rigid)
        return;
    Leave();
    GetTransform().Unwatch(*this);
    _world->RemoveBody(*this);
    _rigid.reset();
    _compound.reset();
    _shapeColliders.clear();
    // The object's colliders stay behind as scenery, unless it is going away.
    if (Owner().IsBeingDestroyed() || !Owner().ActiveInHierarchy())
        return;
    for (Collider* c : Owner().GetComponents<Collider>())
        if (c->IsAttached()) {
            c->DropStandalone(*_world);
            c->MakeStandalone(*_world);
        }
}

void Body::RebuildShape() {
    if (!_world)
        return;
    const bool hadRigid = _rigid != nullptr;
    if (_inWorld)
        Leave();
    PhysicsWorld& world = *_world;
    Transform& t = GetTransform();
    _lastScale = t.LossyScale();
    _lastPosition = t.Position();
    _lastRotation = t.Rotation();

    _shapeColliders.clear();
    std::vector<Collider*> triggers;
    for (Collider* c : Owner().GetComponents<Collider>()) {
        if (!c->IsAttached())
            continue;
        if (c->IsTrigger()) {
            triggers.push_back(c);
            continue;
        }
        c->DropStandalone(world);
        c->RebuildShape(_lastScale);
        _shapeColliders.emplace_back(c);
    }

    btCollisionShape* shape = nullptr;
    _compound.reset();
    if (_shapeColliders.size() == 1 && _shapeColliders[0]->Center() == Vec3(0.0f)) {
        shape = _shapeColliders[0]->Shape();
    } else if (!_shapeColliders.empty()) {
        _compound = std::make_unique<btCompoundShape>(true, static_cast<int>(_shapeColliders.size()));
        for (auto& h : _shapeColliders) {
            btTransform local;
            local.setIdentity();
            local.setOrigin(ToBt(h->Center() * _lastScale));
            _compound->addChildShape(local, h->Shape());
        }
        shape = _compound.get();
    } else {
        if (!_emptyShape)
            _emptyShape = std::make_unique<btSphereShape>(0.05f);
        shape = _emptyShape.get();
    }

    if (!_rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, shape);
        _rigid = std::make_unique<btRigidBody>(info);
        _rigid->setUserPointer(this);
        _rigid->setUserIndex(static_cast<int>(PhysicsProxyKind::Body));
    } else {
        _rigid->setCollisionShape(shape);
    }
    const btTransform pose = ToBt(_lastPosition, _lastRotation);
    _rigid->setWorldTransform(pose);
    _rigid->setInterpolationWorldTransform(pose);
    Configure();
    Join();
    if (!hadRigid && !_isKinematic) {
        _rigid->setLinearVelocity(ToBt(_pendingVelocity) * _rigid->getLinearFactor());
        _rigid->setAngularVelocity(ToBt(_pendingAngular) * _rigid->getAngularFactor());
        _rigid->applyCentralImpulse(ToBt(_pendingImpulse));
    }
    _pendingVelocity = _pendingAngular = _pendingImpulse = Vec3(0.0f);
    // Triggers of this object now belong to a body.
    for (Collider* c : triggers)
        if (c->IsStandalone()) {
            c->DropStandalone(world);
            c->MakeStandalone(world);
        }
}

Collider* Body::ColliderAt(int childIndex) const {
    if (_shapeColliders.empty())
        return nullptr;
    const size_t i = childIndex < 0 ? 0 : static_cast<size_t>(childIndex);
    return i < _shapeColliders.size() ? _shapeColliders[i].Get() : nullptr;
}

void Body::Configure() {
    btRigidBody& rb = *_rigid;
    btVector3 inertia(0, 0, 0);
    const float mass = _isKinematic ? 0.0f : _mass;
    if (mass > 0)
        rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (_isKinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setLinearFactor(
        btVector3(_freezePositionX ? 0 : 1, _freezePositionY ? 0 : 1, _freezePositionZ ? 0 : 1));
    rb.setAngularFactor(
        btVector3(_freezeRotationX ? 0 : 1, _freezeRotationY ? 0 : 1, _freezeRotationZ ? 0 : 1));
    rb.updateInertiaTensor();
    if (_useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(_world ? _world->Gravity() : Vec3(0, -9.81f, 0)));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    ApplyDamping();
    _sweepRadius = 0.0f;
    if (_continuous) {
        btVector3 low, high;
        btTransform identity;
        identity.setIdentity();
        rb.getCollisionShape()->getAabb(identity, low, high);
        const btVector3 half = (high - low) * 0.5f;
        const bool frozen[3] = {_freezePositionX, _freezePositionY, _freezePositionZ};
        float narrowest = 1e30f;
        for (int axis = 0; axis < 3; ++axis)
            if (!frozen[axis] && half[axis] > 0.0f)
                narrowest = std::min(narrowest, static_cast<float>(half[axis]));
        _sweepRadius = narrowest < 1e29f ? narrowest : 0.0f;
        _sweepCentre = FromBt((low + high) * 0.5f);
    }
    if (_isKinematic)
        rb.forceActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION)
        rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
}

void Body::ApplyDamping() {
    if (!_rigid)
        return;
    const float dt = _world ? _world->StepSeconds() : 0.02f;
    _rigid->setDamping(BulletDamping(_drag, dt), BulletDamping(_angularDrag, dt));
}

void Body::Join() {
    if (_inWorld || !_world)
        return;
    _inWorld = true;
    _world->MarkBody(*this);          // the next step compares its pose
    _alone = _shapeColliders.empty(); // moves, touches nothing
    if (!_alone) {
        const int group = _isKinematic  ? physics_groups::kKinematic
                          : _loosePiece ? physics_groups::kLoosePiece
                                        : physics_groups::kDynamic;
        _world->Bullet().addRigidBody(_rigid.get(), group, physics_groups::MaskOf(group));
    }
    if (_isKinematic)
        _rigid->forceActivationState(DISABLE_DEACTIVATION);
}

void Body::Leave() {
    if (!_inWorld)
        return;
    if (!_alone)
        _world->Bullet().removeRigidBody(_rigid.get());
    _inWorld = _alone = false;
}

void Body::StepAlone(float dt) {
    if (!_alone || _isKinematic || !_rigid->isActive())
        return;
    btRigidBody& rb = *_rigid;
    rb.applyDamping(dt);
    rb.applyGravity();
    rb.integrateVelocities(dt);
    btTransform pose;
    rb.predictIntegratedTransform(dt, pose);
    rb.proceedToTransform(pose);
    rb.clearForces();
    rb.updateDeactivation(dt);
    if (rb.wantsSleeping()) {
        rb.setActivationState(ISLAND_SLEEPING);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
}

void Body::PushIfMoved() {
    if (!_inWorld)
        return;
    Transform& t = GetTransform();
    const uint64_t stamp = t.ChangeStamp();
    if (stamp == _seenStamp)
        return; // nothing up the hierarchy changed since the pose below was taken
    if (t.LossyScale() != _lastScale) {
        const Vec3 v = Velocity(), w = AngularVelocity();
        RebuildShape();
        if (!_isKinematic) {
            _rigid->setLinearVelocity(ToBt(v));
            _rigid->setAngularVelocity(ToBt(w));
        }
        return;
    }
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    _seenStamp = stamp;
    if (!TakeNewPose(p, q, _lastPosition, _lastRotation))
        return;
    const btTransform pose = ToBt(p, q);
    _rigid->setWorldTransform(pose);
    if (!_isKinematic) {
        // A kinematic body keeps its old interpolation pose, from which Bullet reads its speed.
        _rigid->setInterpolationWorldTransform(pose);
        _rigid->activate(true);
    }
}

void Body::TransformMoved() {
    if (_world && _inWorld)
        _world->MarkBody(*this);
}

bool Body::NeedsPush() const {
    return _inWorld && GetTransform().ChangeStamp() != _seenStamp;
}

void Body::PullPose() {
    if (!_inWorld || _isKinematic || !_rigid->isActive())
        return;
    Transform& t = GetTransform();
    const btTransform& pose = _rigid->getWorldTransform();
    t.SetPosition(FromBt(pose.getOrigin()));
    t.SetRotation(FromBt(pose.getRotation()));
    _lastPosition = t.Position();
    _lastRotation = t.Rotation();
    _seenStamp = t.ChangeStamp();
}

} // namespace engine
