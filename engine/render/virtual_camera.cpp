/*
 * Picks a virtual camera for each brain every late frame and moves the brain's object to its pose,
 * or to a mix of two poses during a blend. CameraSystem::LateFrame calls the enabled brains;
 * UpdateCamera asks ChooseLive for the winner, notes a change through RecordSwitch, refreshes the
 * poses with UpdatePose and mixes them with BlendPoses. `_output` carries the shown pose from
 * frame to frame, so that a new blend can start from it.
 */
#include "engine/render/virtual_camera.h"

#include <array>

#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
// Counts activations over all virtual cameras. The first gets 1, so 0 marks a camera that was
// never enabled.
uint64_t g_activationSerial = 0;

// The one list behind checking, parsing and naming eases. The count 11 has to match the rows: a
// larger one would leave rows with a null name, which ParseEase cannot compare.
constexpr std::array<std::pair<const char*, Ease>, 11> kEases = {{{"Linear", Ease::Linear},
                                                                  {"InQuad", Ease::InQuad},
                                                                  {"OutQuad", Ease::OutQuad},
                                                                  {"InOutQuad", Ease::InOutQuad},
                                                                  {"InCubic", Ease::InCubic},
                                                                  {"OutCubic", Ease::OutCubic},
                                                                  {"InOutCubic", Ease::InOutCubic},
                                                                  {"InSine", Ease::InSine},
                                                                  {"OutSine", Ease::OutSine},
                                                                  {"InOutSine", Ease::InOutSine},
                                                                  {"OutBack", Ease::OutBack}}};

// Returns the complaint as text, empty when the name is fine, as the field checks in Describe
// expect. "Cut" passes here although ParseEase refuses it.
std::string CheckEaseName(const std::string& name) {
    Ease e;
    if (name == "Cut" || ParseEase(name, e))
        return "";
    std::string known = "Cut";
    for (const auto& [n, ease] : kEases)
        known += std::string(", ") + n;
    return "\"" + name + "\" is not a blend; use one of " + known;
}
} // namespace

const char* EaseName(Ease ease) {
    for (const auto& [name, e] : kEases)
        if (e == ease)
            return name;
    return "Linear";
}

bool ParseEase(const std::string& name, Ease& out) {
    for (const auto& [n, e] : kEases)
        if (name == n) {
            out = e;
            return true;
        }
    return false;
}

CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float weight) {
    CameraPose p;
    p.position = glm::mix(from.position, to.position, weight);
    p.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, weight));
    p.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * weight;
    return p;
}

// ---- VirtualCamera ----

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("_priority", &VirtualCamera::_priority)
        .Field("_follow", &VirtualCamera::_follow)
        .Field("_lookAt", &VirtualCamera::_lookAt)
        .Field("_followOffset", &VirtualCamera::_followOffset)
        .Field("_fieldOfView", &VirtualCamera::_fieldOfView, ([](const float& v) {
                   return v > 0.0f && v < 180.0f ? std::string()
                                                 : std::string("must be between 0 and 180 degrees");
               }));
}

void VirtualCamera::OnEnable() {
    _activationSerial = ++g_activationSerial;
}

// The follow step comes first, because the look direction is measured from the moved position.
CameraPose VirtualCamera::UpdatePose() {
    Transform& t = GetTransform();
    if (SceneObject* follow = _follow.Get())
        t.SetPosition(follow->GetTransform().Position() + _followOffset);
    if (SceneObject* target = _lookAt.Get()) {
        const Vec3 direction = target->GetTransform().Position() - t.Position();
        // A target at the camera's own position gives no direction, so the old rotation stays.
        if (glm::length(direction) > 1e-6f)
            t.SetRotation(math::LookRotation(direction));
    }
    return Pose();
}

CameraPose VirtualCamera::Pose() const {
    const Transform& t = GetTransform();
    return {t.Position(), t.Rotation(), _fieldOfView};
}

// ---- CameraBrain ----

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
    t.Field("_blendTime", &CameraBrain::_blendTime, (checks::NotNegative<float>))
        .Field("_blendEase", &CameraBrain::_blendEase, (CheckEaseName));
}

void CameraBrain::SetBlend(float seconds, const std::string& ease) {
    _blendTime = std::max(0.0f, seconds);
    // An unknown name keeps the ease in use, but the new time has already been taken.
    if (CheckEaseName(ease).empty())
        _blendEase = ease;
    else
        Log::Warning("CameraBrain on \"" + Name() + "\": " + CheckEaseName(ease));
}

// Higher priority wins, and among equals the larger serial. Of (priority 10, serial 3), (10, 5)
// and (5, 9) the second is chosen. Null when no camera is active and enabled.
VirtualCamera* CameraBrain::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : World::Current().FindAll<VirtualCamera>()) {
        if (!v->IsActiveAndEnabled())
            continue;
        if (!best || v->Priority() > best->Priority() ||
            (v->Priority() == best->Priority() && v->ActivationSerial() > best->ActivationSerial()))
            best = v;
    }
    return best;
}

void CameraBrain::UpdateCamera(float dt) {
    VirtualCamera* live = ChooseLive();
    // The request stays pending until some camera is live. If that camera was live already, only
    // its blend ends; otherwise clearing `_placed` turns the switch below into a cut.
    if (_cutNext && live) {
        _cutNext = false;
        if (live == _live.Get())
            _blending = false;
        else
            _placed = false;
    }
    if (live && live != _live.Get()) {
        const bool cut = !_placed || _blendTime <= 0.0f || _blendEase == "Cut";
        // Blend from the outgoing camera while it lives and no blend is under way, else from the pose shown.
        _from = _blending ? Handle<VirtualCamera>() : _live;
        _fromPose = _output;
        _live = live;
        _blending = !cut;
        // The switching frame adds no time, so a blend begins at fraction 0. With `_blendTime` 2,
        // a following frame of 0.5 s gives t = 0.25.
        _elapsed = 0.0f;
        if (Runtime::HasCurrent())
            if (auto* cameras = Runtime::Current().GetSubsystem<CameraSystem>())
                cameras->RecordSwitch(live->Name());
    } else if (_blending) {
        _elapsed += std::max(0.0f, dt);
    }
    // With no candidate the real camera keeps its place. `_placed` stays set, so the next live
    // camera is blended to from `_output`, not cut to.
    if (!live) {
        _live.Reset();
        _blending = false;
        return;
    }
    const CameraPose target = live->UpdatePose();
    if (_blending) {
        // The outgoing camera keeps following its targets during the blend. Once it is disabled or
        // gone, `_fromPose` holds its last pose and the blend goes on from there.
        VirtualCamera* from = _from.Get();
        if (from && !from->IsActiveAndEnabled())
            from = nullptr;
        if (from)
            _fromPose = from->UpdatePose();
        Ease ease = Ease::InOutQuad;
        ParseEase(_blendEase, ease);
        // Frame times summed in floats fall a hair short of the whole.
        float t = _blendTime > 0.0f ? _elapsed / _blendTime : 1.0f;
        if (t >= 1.0f - 1e-5f)
            t = 1.0f;
        _weight = EvaluateEase(ease, t);
        _output = BlendPoses(_fromPose, target, _weight);
        // Between two cameras that look at targets, the blended camera looks at the blended target, so
        // that what both frame stays framed on the way.
        if (from && from->LookAt() && live->LookAt()) {
            const Vec3 look = glm::mix(from->LookAt()->GetTransform().Position(),
                                       live->LookAt()->GetTransform().Position(), _weight);
            if (glm::length(look - _output.position) > 1e-6f)
                _output.rotation = math::LookRotation(look - _output.position);
        }
        // Tests the time fraction and not `_weight`, which an overshooting ease such as OutBack
        // brings to 1 before the end.
        if (t >= 1.0f) {
            _blending = false;
            _from.Reset();
        }
    } else {
        _output = target;
    }
    _placed = true;
    Transform& t = GetTransform();
    t.SetPosition(_output.position);
    t.SetRotation(_output.rotation);
    if (Camera* camera = Owner().GetComponent<Camera>())
        camera->SetFieldOfView(_output.fieldOfView);
}

// ---- CameraSystem ----

void CameraSystem::LateFrame() {
    const float dt = _runtime.GetTime().deltaTime;
    for (CameraBrain* brain : _runtime.GetWorld().FindAll<CameraBrain>())
        if (brain->Enabled())
            World::Guard(brain, "UpdateCamera", [&] { brain->UpdateCamera(dt); });
}

// Stamps the change with unscaled time, the clock the trace also runs on. The list for the report
// grows only when history is kept; the trace is told either way.
void CameraSystem::RecordSwitch(const std::string& camera) {
    const double time = _runtime.GetTime().unscaledTime;
    if (_runtime.KeepsHistory())
        _switches.Add(time, {}, {camera});
    _runtime.GetTrace().Instant("live camera", "camera", {{"camera", camera}});
}

void CameraSystem::Report(Json& report) {
    report["camera_switches"] = _switches.AsJson();
}

} // namespace engine
