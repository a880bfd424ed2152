#pragma once
// A physics body: gives its object mass and motion, moved by Bullet. Its shape is made of the solid
// colliders on the same object; without any it moves but touches nothing.
//
// The pose of a dynamic body is written to its transform after each physics step; a transform moved by code
// or by a tween is pushed to the body before the next step, keeping its velocity. A kinematic body is moved
// only that way and pushes dynamic bodies aside.

#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/step_mark.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

class Body final : public Component, private TransformWatcher {
public:
    // Before colliders, so that an object's colliders join its body rather than the scenery.
    static constexpr int ExecutionOrder = -1001;
    static void Describe(TypeBuilder<Body>& t);
    Body();
    ~Body() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    // Unitless slowing of the linear and angular speed: each step speed *= 1 / (1 + drag * dt).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool IsKinematic() const { return _isKinematic; }
    // Switching either way stops the body.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Frozen world axes: a frozen position axis keeps its value, a frozen rotation axis does not turn.
    glm::bvec3 FrozenPosition() const { return {_freezePositionX, _freezePositionY, _freezePositionZ}; }
    glm::bvec3 FrozenRotation() const { return {_freezeRotationX, _freezeRotationY, _freezeRotationZ}; }
    void SetFrozenPosition(glm::bvec3 frozen);
    void SetFrozenRotation(glm::bvec3 frozen);
    // A continuous body sweeps a sphere (from the middle of its shape, as wide as the shape's narrowest side
    // across the axes it moves along) along each step that moves it further than that width, and stops where
    // the sweep meets a solid collider that is not a dynamic body, its speed into that collider taken away: a
    // fast push does not carry it through a thin wall.
    bool Continuous() const { return _continuous; }
    void SetContinuous(bool continuous);
    // A loose piece, while dynamic, passes through the other loose pieces and meets everything else as any
    // dynamic body does.
    bool LoosePiece() const { return _loosePiece; }
    void SetLoosePiece(bool loose);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);
    // A change of momentum at the centre: the speed it gives is impulse / mass.
    void AddImpulse(const Vec3& impulse);
    // A force over the next physics step.
    void AddForce(const Vec3& force);
    bool IsSleeping() const;
    void WakeUp();

    // ---- Used by the physics layer ----
    // The body's colliders and shape are made again from the object's enabled solid colliders.
    void RebuildShape();
    Collider* ColliderAt(int childIndex) const;
    btRigidBody* Rigid() const { return _rigid.get(); }
    // Gives Bullet the transform's pose when it moved since the last look. The world calls it only for the
    // bodies marked since: those whose transform (or an ancestor) changed, or that just joined.
    void PushIfMoved();
    // Whether the next step must look again: joined, and its transform's pose not yet taken.
    bool NeedsPush() const;
    StepMark& Mark() { return _mark; }
    // A body without a solid collider has nothing to meet, so it stays out of Bullet's world and the
    // physics step moves it here, as Bullet would: drag, gravity and forces, then the pose, then sleep.
    void StepAlone(float dt);
    void PullPose();
    void ApplyDamping();
    // For a continuous body in Bullet's world: the middle of its sweep sphere now, and after a step, the
    // pose brought back to where a sweep from `start` first meets a wall. False for other bodies.
    bool SweepStart(Vec3& start) const;
    void SweepFrom(const Vec3& start);

    void OnEnable() override;
    void OnDisable() override;

private:
    void TransformMoved() override;
    void Configure();
    void Join(); // adds the rigid body to the world with the group of its kind
    void Leave();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _freezePositionX = false, _freezePositionY = false, _freezePositionZ = false;
    bool _freezeRotationX = false, _freezeRotationY = false, _freezeRotationZ = false;
    bool _continuous = false;
    bool _loosePiece = false;
    Vec3 _sweepCentre{0.0f}; // in the body's own space
    float _sweepRadius = 0.0f;

    PhysicsWorld* _world = nullptr;
    std::unique_ptr<btRigidBody> _rigid;
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<btCollisionShape> _emptyShape;
    std::vector<Handle<Collider>> _shapeColliders; // compound children, in order
    bool _inWorld = false;                         // joined: in Bullet's world, or moving alone
    bool _alone = false;                           // joined without a solid collider: moved by StepAlone
    Vec3 _lastPosition{0.0f};
    Quat _lastRotation{1, 0, 0, 0};
    Vec3 _lastScale{1.0f};
    uint64_t _seenStamp = 0; // the transform's change stamp when the pose above was last compared
    StepMark _mark;
    // Values given before the body joined the world.
    Vec3 _pendingVelocity{0.0f};
    Vec3 _pendingAngular{0.0f};
    Vec3 _pendingImpulse{0.0f};
};

} // namespace engine
