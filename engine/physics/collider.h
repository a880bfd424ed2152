#pragma once
// Colliders: box, sphere and capsule shapes on a scene object, scaled with its transform.
//
// A solid collider on an object with an enabled body is part of that body and moves with it. Every other
// collider is its own collision object that follows its transform: a solid one without a body is scenery
// (static, and moved only when code or a tween moves its transform); a trigger pushes nothing and tells
// the components of its object, and of the object that entered it, when another collider begins to
// overlap it (Component::OnTriggerEntered).

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/physics/step_mark.h"

class btCollisionShape;
class btCollisionObject;
class btTransform;

namespace engine {

class Body;
class PhysicsWorld;

class Collider : public Component, private TransformWatcher {
public:
    // Before game components, so bodies and shapes exist when their creation code runs.
    static constexpr int ExecutionOrder = -1000;
    static void Describe(TypeBuilder<Collider>& t);
    Collider();
    ~Collider() override;

    Vec3 Center() const { return _center; }
    void SetCenter(const Vec3& center);
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);

    // The object, its tag (Component::Tag) and the body the collider belongs to, if any.
    SceneObject& Object() const { return Owner(); }
    Body* AttachedBody() const;

    // ---- Used by the physics layer ----
    // A new shape for the given world scale, without the centre offset.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;
    btCollisionShape* Shape() const { return _shape.get(); }
    void RebuildShape(const Vec3& scale);
    bool IsAttached() const { return _attached; }
    bool IsStandalone() const { return _standalone != nullptr; }
    // The standalone collision object (scenery or trigger) joins or leaves the world.
    void MakeStandalone(PhysicsWorld& world);
    void DropStandalone(PhysicsWorld& world);
    btCollisionObject* StandaloneObject() const { return _standalone.get(); }
    // Moves the standalone object to its transform when that moved, and lets it sleep again when its waking
    // steps are over (before a step). The world calls it only for the colliders marked since the last
    // step: those whose transform (or an ancestor) changed, that just joined or that are kept awake.
    void SyncStandalone();
    // Whether the next step must look again: kept awake, or its transform's pose not yet taken.
    bool NeedsSync() const;
    // How many steps looked at the standalone object: a still one, once awake no more, is not looked at.
    uint64_t Syncs() const { return _syncs; }
    StepMark& Mark() { return _mark; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // A shape value changed in code: the collider is built again.
    void ShapeChanged();

private:
    void TransformMoved() override;
    void Attach();
    void Detach();
    void Join();         // the standalone object takes its shape and pose and enters the Bullet world
    void WakeTouching(); // moved scenery wakes the bodies that rest on it
    void StayAwake(int steps);
    btTransform StandalonePose(const Vec3& position, const Quat& rotation) const;

    Vec3 _center{0.0f};
    bool _isTrigger = false;

    bool _attached = false;
    std::unique_ptr<btCollisionShape> _shape;
    std::unique_ptr<btCollisionObject> _standalone;
    PhysicsWorld* _world = nullptr;
    Vec3 _lastPosition{0.0f};
    Quat _lastRotation{1, 0, 0, 0};
    Vec3 _lastScale{1.0f};
    uint64_t _seenStamp = 0; // the transform's change stamp when the pose above was last compared
    // Steps left before the standalone object sleeps again (see StayAwake). A trigger asleep keeps what it
    // overlaps until a body wakes and moves.
    int _awakeSteps = 0;
    StepMark _mark;
    uint64_t _syncs = 0;
};

class BoxCollider final : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& t);
    Vec3 Size() const { return _size; }
    void SetSize(const Vec3& size);
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

private:
    Vec3 _size{1.0f};
};

class SphereCollider final : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& t);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

private:
    float _radius = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); the height includes both caps.
class CapsuleCollider final : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }
    void SetRadius(float radius);
    void SetHeight(float height);
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace engine
