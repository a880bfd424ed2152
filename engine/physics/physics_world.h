#pragma once
// The physics subsystem: one Bullet world (rigid and soft bodies) for the runtime, the pose exchange
// between bodies and transforms, and trigger reports.
//
// One physics step, as the runtime drives it (after the components' per-step calls):
//   1. transforms moved by code or tweens since the last step are pushed to their bodies and colliders;
//      rope ends are moved to their anchors. A transform's change marks the bodies and colliders on it and
//      below it (Transform::Watch), and only marked ones are looked at: one that nothing moved costs nothing;
//   2. Bullet steps once by the fixed step;
//   3. bodies without a solid collider, which Bullet does not hold, are moved alone; the pose of every awake
//      dynamic body is written to its transform;
//   4. pairs that began to overlap a trigger in this step are told to both objects' components, in the
//      order of (trigger, other) creation; a pair whose collider, object or component went away or was
//      switched off meanwhile is dropped.
//
// Trigger rules: a trigger reports colliders whose shapes really overlap it (bounding boxes are not enough),
// once per entry; nothing while they stay inside; again after they left and came back. At least one of the
// two must belong to an object with a body: two pieces of scenery never tell each other. Triggers push
// nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/math.h"
#include "engine/runtime.h"

class btCollisionObject;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
class btSoftRigidDynamicsWorld;
struct btSoftBodyWorldInfo;

namespace engine {

class Body;
class Collider;
class Rope;

// Broadphase groups; each kind lists the kinds it meets.
namespace physics_groups {
inline constexpr int kScenery = 1 << 6;        // solid collider without a body
inline constexpr int kSceneryTrigger = 1 << 7; // trigger without a body
inline constexpr int kDynamic = 1 << 8;
inline constexpr int kKinematic = 1 << 9;
inline constexpr int kBodyTrigger = 1 << 10; // trigger on an object with a body
inline constexpr int kRope = 1 << 11;
// A dynamic body that meets all that a dynamic body meets but the others of its kind: the loose pieces of a
// breakable model whose pieces pass through one another.
inline constexpr int kLoosePiece = 1 << 12;
int MaskOf(int group);
} // namespace physics_groups

// What a Bullet collision object stands for (its user index).
enum class PhysicsProxyKind : int { Standalone = 1, Body = 2, Rope = 3 };

class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The physics of the current runtime; null without one.
    static PhysicsWorld* Current();

    const char* Name() const override { return "physics"; }
    void PhysicsStep(float dt) override;
    void Report(Json& report) override;

    Vec3 Gravity() const { return _gravity; }
    void SetGravity(const Vec3& gravity);
    // A body sleeps once it and everything touching it have rested (below 0.8 units/s and 1 rad/s) this
    // long; pieces of a broken model settle in a few steps and then cost nothing.
    static constexpr float kSleepSeconds = 0.5f;

    // The step the drag values are tuned for; follows the runtime's fixed step.
    float StepSeconds() const { return _stepSeconds; }

    size_t BodyCount() const { return _bodies.size(); }
    size_t ColliderObjectCount() const { return _standalone.size(); }
    size_t RopeCount() const { return _ropes.size(); }
    uint64_t TriggerEventCount() const { return _triggerEvents; }

    btSoftRigidDynamicsWorld& Bullet() { return *_world; }
    btSoftBodyWorldInfo& SoftBodyInfo() { return *_softInfo; }

    // Registration by the physics components (while they are enabled).
    void AddBody(Body& body);
    void RemoveBody(Body& body);
    void AddStandalone(Collider& collider);
    void RemoveStandalone(Collider& collider);
    void AddRope(Rope& rope);
    void RemoveRope(Rope& rope);
    // A body or standalone collider that may have changed since the last step: its transform moved, it
    // joined, or it is kept awake. Only marked ones are looked at before a step, in the order they joined.
    void MarkBody(Body& body);
    void MarkStandalone(Collider& collider);

private:
    static constexpr int kCacheSweepSteps = 16;
    static constexpr int kPoolSize = 512;
    struct OverlapPair {
        uint64_t first = 0; // instance ids; the trigger first
        uint64_t second = 0;
        Handle<Collider> a;
        Handle<Collider> b;
        bool operator<(const OverlapPair& o) const {
            return first != o.first ? first < o.first : second < o.second;
        }
    };
    void PushMovedTransforms();
    void PullBodyPoses();
    void CollectOverlaps();
    void DeliverEntered(std::vector<OverlapPair>& entered);
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);

    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btSoftRigidDynamicsWorld> _world;
    std::unique_ptr<btSoftBodyWorldInfo> _softInfo;
    Vec3 _gravity{0.0f, -9.81f, 0.0f};
    float _stepSeconds = 0.02f;

    // Enabled components, in the order they joined; each removes itself when disabled or destroyed.
    std::vector<Body*> _bodies;
    std::vector<std::pair<Body*, Vec3>> _sweeps; // continuous bodies and where each stood before the step
    std::vector<Collider*> _standalone;
    std::vector<Rope*> _ropes;
    uint64_t _joined = 0; // how many bodies and standalone colliders ever joined: the next one's order
    // The marked ones (StepMark), and those being looked at in this step.
    std::vector<Body*> _markedBodies, _bodyBatch;
    std::vector<Collider*> _markedStandalone, _standaloneBatch;

    std::vector<OverlapPair> _overlaps; // sorted, as of the last step
    std::vector<OverlapPair> _scratch;
    uint64_t _triggerEvents = 0;
    uint64_t _steps = 0;
    CurrentScope<PhysicsWorld> _current{*this};
};

} // namespace engine
