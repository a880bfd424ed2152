#pragma once
// A rope on a Bullet soft body: a chain of nodes joined by elements (segments), hung between two ends.
// Each end is a point on an anchor object (in its local space) or, without an anchor, a point in the rope
// object's local space; the end nodes follow their anchors each physics step. The rope can be torn at an
// element and its constraints rebuilt from its elements; a torn rope hangs in two halves that swing.
// The rope meets only scenery (it rests on the ground, and never pushes bodies).

#include <memory>
#include <vector>

#include "engine/core/scene_object.h"

class btSoftBody;

namespace engine {

class PhysicsWorld;

// One structural element of a rope: the link between two neighbouring nodes.
struct RopeElement {
    int index = 0;
    int startNode = 0;
    int endNode = 0;
    float restLength = 0.0f;
    bool torn = false;
};

class Rope final : public Component {
public:
    static constexpr int ExecutionOrder = -1000;
    static void Describe(TypeBuilder<Rope>& t);
    Rope();
    ~Rope() override;

    // The elements in order from the start end; node i joins element i - 1 and element i.
    const std::vector<RopeElement>& Elements() const { return _list; }
    int ElementCount() const { return static_cast<int>(_list.size()); }
    // Marks the element torn and rebuilds the constraints. False (and nothing changes) for an index
    // outside the rope.
    bool TearAt(int index);
    // The soft body's links are made again from the elements that are not torn.
    void RebuildConstraints();
    bool IsTorn() const;

    // World positions of the nodes, from the start end: the points to draw the rope through.
    std::vector<Vec3> NodePositions() const;
    Vec3 StartPosition() const;
    Vec3 EndPosition() const;

    void SetAnchors(Handle<SceneObject> start, const Vec3& startPoint, Handle<SceneObject> end,
                    const Vec3& endPoint);

    // ---- Used by the physics layer ----
    void MoveEnds();
    // After a step: a rope whose nodes all stayed slower than kRestSpeed for kRestSteps steps sleeps, as
    // still as it lies, until an end moves or it tears.
    void Settle();
    bool IsSleeping() const;
    static constexpr float kRestSpeed = 0.05f;
    static constexpr int kRestSteps = 25;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MakeElements();
    Vec3 EndPoint(const Handle<SceneObject>& anchor, const Vec3& point, const Vec3& last) const;

    Handle<SceneObject> _startAnchor;
    Vec3 _startPoint{-1.0f, 0.0f, 0.0f};
    Handle<SceneObject> _endAnchor;
    Vec3 _endPoint{1.0f, 0.0f, 0.0f};
    int _elements = 8;
    float _mass = 1.0f;
    float _stiffness = 1.0f;
    int _iterations = 10;
    float _damping = 0.02f;

    PhysicsWorld* _world = nullptr;
    std::unique_ptr<btSoftBody> _soft;
    std::vector<RopeElement> _list;
    // An anchor that went away leaves its end where it last was.
    bool _startAnchored = false;
    bool _endAnchored = false;
    Vec3 _lastStart{0.0f};
    Vec3 _lastEnd{0.0f};
    int _quietSteps = 0;
};

} // namespace engine
