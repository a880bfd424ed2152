#include "engine/physics/rope.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <cmath>

#include "engine/core/data_limits.h"
#include "engine/diag/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {
template <class M>
std::string UnitInterval(const M& v) {
    return v > 0 && v <= 1 ? "" : "must be greater than 0 and at most 1";
}
template <class M>
std::string UnitIntervalOrZero(const M& v) {
    return v >= 0 && v <= 1 ? "" : "must be between 0 and 1";
}
// A count that drives allocation or work each physics step: from 1 to `most`.
std::function<std::string(const int&)> Count(int most, const char* what) {
    return [most, what](const int& v) -> std::string {
        if (v <= 0)
            return "must be greater than 0";
        return v <= most ? "" : "more than " + std::to_string(most) + " " + what;
    };
}
} // namespace

void Rope::Describe(TypeBuilder<Rope>& t) {
    t.Field("_startAnchor", &Rope::_startAnchor).Alias("startAnchor");
    t.Field("_startPoint", &Rope::_startPoint).Alias("startPoint");
    t.Field("_endAnchor", &Rope::_endAnchor).Alias("endAnchor");
    t.Field("_endPoint", &Rope::_endPoint).Alias("endPoint");
    t.Field("_elements", &Rope::_elements, Count(limits::kRopeElements, "rope elements")).Alias("elements");
    t.Field("_mass", &Rope::_mass, checks::Positive<float>).Alias("mass");
    t.Field("_stiffness", &Rope::_stiffness, UnitInterval<float>).Alias("stiffness");
    t.Field("_iterations", &Rope::_iterations, Count(limits::kRopeIterations, "solver iterations"))
        .Alias("iterations");
    t.Field("_damping", &Rope::_damping, UnitIntervalOrZero<float>).Alias("damping");
}

Rope::Rope() = default;

Rope::~Rope() {
    if (_world && _soft) {
        _world->Bullet().removeSoftBody(_soft.get());
        _world->RemoveRope(*this);
    }
}

void Rope::SetAnchors(Handle<SceneObject> start, const Vec3& startPoint, Handle<SceneObject> end,
                      const Vec3& endPoint) {
    _startAnchor = start;
    _startPoint = startPoint;
    _endAnchor = end;
    _endPoint = endPoint;
    _startAnchored = !_startAnchor.IsEmpty();
    _endAnchored = !_endAnchor.IsEmpty();
    _lastStart = EndPoint(_startAnchor, _startPoint, _lastStart);
    _lastEnd = EndPoint(_endAnchor, _endPoint, _lastEnd);
}

Vec3 Rope::EndPoint(const Handle<SceneObject>& anchor, const Vec3& point, const Vec3& last) const {
    if (SceneObject* a = anchor.Get())
        return a->GetTransform().TransformPoint(point);
    const bool anchored = &anchor == &_startAnchor ? _startAnchored : _endAnchored;
    if (anchored)
        return last;
    return GetTransform().TransformPoint(point);
}

Vec3 Rope::StartPosition() const {
    return EndPoint(_startAnchor, _startPoint, _lastStart);
}

Vec3 Rope::EndPosition() const {
    return EndPoint(_endAnchor, _endPoint, _lastEnd);
}

void Rope::MakeElements() {
    const Vec3 from = StartPosition(), to = EndPosition();
    const float rest = glm::length(to - from) / static_cast<float>(_elements);
    _list.clear();
    for (int i = 0; i < _elements; ++i)
        _list.push_back({i, i, i + 1, rest, false});
}

void Rope::OnEnable() {
    _world = PhysicsWorld::Current();
    if (!_world)
        return;
    if (_list.empty()) {
        _startAnchored = !_startAnchor.IsEmpty();
        _endAnchored = !_endAnchor.IsEmpty();
        MakeElements();
    }
    _lastStart = StartPosition();
    _lastEnd = EndPosition();
    const int count = static_cast<int>(_list.size());
    // count - 1 inner nodes give count + 1 nodes and count links.
    _soft.reset(btSoftBodyHelpers::CreateRope(_world->SoftBodyInfo(), ToBt(_lastStart), ToBt(_lastEnd),
                                              count - 1, 0));
    _soft->m_materials[0]->m_kLST = _stiffness;
    _soft->m_cfg.piterations = _iterations;
    _soft->m_cfg.kDP = _damping;
    _soft->setTotalMass(_mass);
    _soft->setMass(0, 0);
    _soft->setMass(count, 0);
    _soft->setUserPointer(this);
    _soft->setUserIndex(static_cast<int>(PhysicsProxyKind::Rope));
    RebuildConstraints();
    _world->Bullet().addSoftBody(_soft.get(), physics_groups::kRope,
                                 physics_groups::MaskOf(physics_groups::kRope));
    _world->AddRope(*this);
}

void Rope::OnDisable() {
    if (!_world || !_soft)
        return;
    _world->Bullet().removeSoftBody(_soft.get());
    _world->RemoveRope(*this);
    _soft.reset();
}

bool Rope::TearAt(int index) {
    if (index < 0 || index >= ElementCount()) {
        Log::Warning(ToString() + ": no element " + std::to_string(index) + " to tear (the rope has " +
                     std::to_string(ElementCount()) + ")");
        return false;
    }
    _list[index].torn = true;
    RebuildConstraints();
    return true;
}

void Rope::RebuildConstraints() {
    if (!_soft)
        return;
    _soft->m_links.resize(0);
    for (const RopeElement& e : _list) {
        if (e.torn)
            continue;
        _soft->appendLink(e.startNode, e.endNode, _soft->m_materials[0], false);
        _soft->m_links[_soft->m_links.size() - 1].m_rl = e.restLength;
    }
    _soft->m_bUpdateRtCst = true;
    _soft->activate(true);
    _quietSteps = 0;
}

bool Rope::IsTorn() const {
    for (const RopeElement& e : _list)
        if (e.torn)
            return true;
    return false;
}

std::vector<Vec3> Rope::NodePositions() const {
    std::vector<Vec3> out;
    if (!_soft)
        return out;
    out.reserve(_soft->m_nodes.size());
    for (int i = 0; i < _soft->m_nodes.size(); ++i)
        out.push_back(FromBt(_soft->m_nodes[i].m_x));
    return out;
}

void Rope::MoveEnds() {
    if (!_soft)
        return;
    const Vec3 start = StartPosition(), end = EndPosition();
    if (start != _lastStart || end != _lastEnd) {
        _soft->activate(true);
        _quietSteps = 0;
    }
    _lastStart = start;
    _lastEnd = end;
    auto place = [](btSoftBody::Node& n, const Vec3& p) {
        n.m_x = ToBt(p);
        n.m_q = n.m_x;
        n.m_v.setZero();
    };
    place(_soft->m_nodes[0], _lastStart);
    place(_soft->m_nodes[_soft->m_nodes.size() - 1], _lastEnd);
}

void Rope::Settle() {
    if (!_soft || !_soft->isActive())
        return;
    for (int i = 0; i < _soft->m_nodes.size(); ++i)
        if (_soft->m_nodes[i].m_v.length2() > kRestSpeed * kRestSpeed) {
            _quietSteps = 0;
            return;
        }
    if (++_quietSteps < kRestSteps)
        return;
    for (int i = 0; i < _soft->m_nodes.size(); ++i)
        _soft->m_nodes[i].m_v.setZero();
    _soft->setActivationState(ISLAND_SLEEPING);
}

bool Rope::IsSleeping() const {
    return _soft && !_soft->isActive();
}

} // namespace engine
