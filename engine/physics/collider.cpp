#include "engine/physics/collider.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "engine/physics/body.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {
// Zero or flipped scales (a tween shrinking an object to nothing) still give a valid shape.
constexpr float kMinExtent = 1e-3f;

float AbsMax(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}
} // namespace

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("_center", &Collider::_center).Alias("center");
    t.Field("_isTrigger", &Collider::_isTrigger).Alias("isTrigger");
}

Collider::Collider() = default;

Collider::~Collider() {
    if (_world && _standalone)
        DropStandalone(*_world);
}

Body* Collider::AttachedBody() const {
    return Owner().GetComponent<Body>();
}

void Collider::SetCenter(const Vec3& center) {
    _center = center;
    ShapeChanged();
}

void Collider::SetTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger)
        return;
    if (!_attached) {
        _isTrigger = isTrigger;
        return;
    }
    Detach();
    _isTrigger = isTrigger;
    Attach();
}

void Collider::ShapeChanged() {
    if (!_attached)
        return;
    Detach();
    Attach();
}

void Collider::RebuildShape(const Vec3& scale) {
    _shape = MakeShape(scale);
}

void Collider::OnEnable() {
    Attach();
}

void Collider::OnDisable() {
    Detach();
}

void Collider::Attach() {
    _world = PhysicsWorld::Current();
    if (!_world)
        return;
    _attached = true;
    Body* body = AttachedBody();
    if (body && body->Rigid())
        body->RebuildShape(); // takes solid colliders in, refreshes the triggers' kind
    if (!_isTrigger && body && body->Rigid())
        return;
    if (!_standalone)
        MakeStandalone(*_world);
}

void Collider::Detach() {
    if (!_attached)
        return;
    _attached = false;
    if (_world && _standalone)
        DropStandalone(*_world);
    Body* body = AttachedBody();
    if (!_isTrigger && body && body->Rigid())
        body->RebuildShape();
}

void Collider::MakeStandalone(PhysicsWorld& world) {
    _world = &world;
    _standalone = std::make_unique<btCollisionObject>();
    _standalone->setUserPointer(this);
    _standalone->setUserIndex(static_cast<int>(PhysicsProxyKind::Standalone));
    Join();
    world.AddStandalone(*this);
    GetTransform().Watch(*this);
}

void Collider::DropStandalone(PhysicsWorld& world) {
    if (!_standalone)
        return;
    if (!_isTrigger && _world == &world)
        WakeTouching(); // what rested on it falls
    world.Bullet().removeCollisionObject(_standalone.get());
    GetTransform().Unwatch(*this);
    world.RemoveStandalone(*this);
    _standalone.reset();
}

// A standalone shape's centre offset is folded into its Bullet object's pose, the object's own pose times
// the offset: the very product a compound of one child makes for that child, so the shape sits where it
// would to the bit, and Bullet meets it with its algorithm for the shape rather than through a compound.
btTransform Collider::StandalonePose(const Vec3& position, const Quat& rotation) const {
    const btTransform pose = ToBt(position, rotation);
    if (_center == Vec3(0.0f))
        return pose;
    btTransform offset;
    offset.setIdentity();
    offset.setOrigin(ToBt(_center * _lastScale));
    return pose * offset;
}

void Collider::Join() {
    Transform& t = GetTransform();
    _lastPosition = t.Position();
    _lastRotation = t.Rotation();
    _lastScale = t.LossyScale();
    RebuildShape(_lastScale);
    _standalone->setCollisionShape(_shape.get());
    _standalone->setWorldTransform(StandalonePose(_lastPosition, _lastRotation));
    int group = physics_groups::kScenery;
    if (_isTrigger) {
        _standalone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Body* body = AttachedBody();
        group = body && body->Rigid() ? physics_groups::kBodyTrigger : physics_groups::kSceneryTrigger;
    } else {
        _standalone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    _world->Bullet().addCollisionObject(_standalone.get(), group, physics_groups::MaskOf(group));
    StayAwake(2); // through the step after it joined
}

// Scenery and triggers sleep, as static bodies do, so that bodies at rest on or in them cost nothing; each
// stays awake through the step after it joined or moved, to meet the bodies asleep where it now is.
void Collider::StayAwake(int steps) {
    _standalone->forceActivationState(DISABLE_DEACTIVATION);
    _awakeSteps = steps;
    _world->MarkStandalone(*this);
}

void Collider::TransformMoved() {
    if (_world && _standalone)
        _world->MarkStandalone(*this);
}

bool Collider::NeedsSync() const {
    return _standalone && (_awakeSteps > 0 || GetTransform().ChangeStamp() != _seenStamp);
}

void Collider::SyncStandalone() {
    ++_syncs;
    if (_awakeSteps > 0 && --_awakeSteps == 0)
        _standalone->forceActivationState(ISLAND_SLEEPING);
    Transform& t = GetTransform();
    const uint64_t stamp = t.ChangeStamp();
    if (stamp == _seenStamp)
        return; // nothing up the hierarchy changed since the pose below was taken
    if (t.LossyScale() != _lastScale) {
        // A new shape: leave and join again, so no pair keeps working on the old one.
        _world->Bullet().removeCollisionObject(_standalone.get());
        Join();
        return;
    }
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    _seenStamp = stamp;
    if (!TakeNewPose(p, q, _lastPosition, _lastRotation))
        return;
    _standalone->setWorldTransform(StandalonePose(p, q));
    _world->Bullet().updateSingleAabb(_standalone.get());
    if (!_isTrigger)
        WakeTouching();
    StayAwake(1);
}

void Collider::WakeTouching() {
    btDispatcher* dispatcher = _world->Bullet().getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getBody0() == _standalone.get())
            const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (m->getBody1() == _standalone.get())
            const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
}

// ---- Shapes ----------------------------------------------------------------------------------------------

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("_size", &BoxCollider::_size, checks::Positive<Vec3>).Alias("size");
}

void BoxCollider::SetSize(const Vec3& size) {
    if (checks::Positive(size).empty())
        _size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
    const Vec3 half = glm::max(glm::abs(_size * scale) * 0.5f, Vec3(kMinExtent));
    return std::make_unique<btBoxShape>(ToBt(half));
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("_radius", &SphereCollider::_radius, checks::Positive<float>).Alias("radius");
}

void SphereCollider::SetRadius(float radius) {
    if (radius > 0 && std::isfinite(radius))
        _radius = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
    const float s = AbsMax(AbsMax(scale.x, scale.y), scale.z);
    return std::make_unique<btSphereShape>(std::max(_radius * s, kMinExtent));
}

namespace {
// A template, so that the registry takes it like its own checks.
template <class M>
std::string AxisIndex(const M& axis) {
    return axis >= 0 && axis <= 2 ? "" : "must be 0 (x), 1 (y) or 2 (z)";
}
} // namespace

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("_radius", &CapsuleCollider::_radius, checks::Positive<float>).Alias("radius");
    t.Field("_height", &CapsuleCollider::_height, checks::Positive<float>).Alias("height");
    t.Field("_direction", &CapsuleCollider::_direction, AxisIndex<int>).Alias("direction");
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius > 0 && std::isfinite(radius))
        _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height > 0 && std::isfinite(height))
        _height = height;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
    const int a = _direction;
    const float axisScale = std::abs(scale[a]);
    const float sideScale = AbsMax(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    const float radius = std::max(_radius * sideScale, kMinExtent);
    const float cylinder = std::max(_height * axisScale - 2.0f * radius, 0.0f);
    if (a == 0)
        return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (a == 2)
        return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

} // namespace engine
