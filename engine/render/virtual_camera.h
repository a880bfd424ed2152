#pragma once
// Virtual cameras and the brain that drives the real camera from them.
//
// A VirtualCamera is a candidate pose: it follows `_follow` at `_followOffset` (world axes) and turns to look
// at `_lookAt`; without a follow target it stays where its object is, without a look-at target it keeps its
// object's rotation. The live camera is the active, enabled virtual camera with the highest priority (on
// equal priorities, the one enabled last). The CameraBrain, on the object of the real Camera, places that
// camera each late frame: on the live virtual camera, or while the live one has just changed, on a blend from
// the previous pose to the new camera over `_blendTime` seconds of game time with the ease `_blendEase`
// ("Linear", "InQuad", "OutQuad", "InOutQuad", ... as engine::Ease names them; "Cut" for no blend). A blend
// between two cameras that both look at targets looks at the blended target, so that what both frame stays
// framed on the way; other blends turn from one rotation to the other.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/diag/history.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"

namespace engine {

class Camera;

struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;
};
CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float weight);

class VirtualCamera : public Component {
public:
    static void Describe(TypeBuilder<VirtualCamera>& t);

    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }
    Handle<SceneObject> Follow() const { return _follow; }
    void SetFollow(SceneObject* target) { _follow = target; }
    Handle<SceneObject> LookAt() const { return _lookAt; }
    void SetLookAt(SceneObject* target) { _lookAt = target; }
    Vec3 FollowOffset() const { return _followOffset; }
    void SetFollowOffset(Vec3 offset) { _followOffset = offset; }
    float FieldOfView() const { return _fieldOfView; }

    // Moves the object to its follow point and turns it to its look-at target; returns the pose.
    CameraPose UpdatePose();
    // The pose of the last update (or of its object, before one).
    CameraPose Pose() const;
    // When it was last enabled, for breaking ties.
    uint64_t ActivationSerial() const { return _activationSerial; }
    void OnEnable() override;

private:
    int _priority = 10;
    Handle<SceneObject> _follow;
    Handle<SceneObject> _lookAt;
    Vec3 _followOffset{0.0f};
    float _fieldOfView = 60.0f;
    uint64_t _activationSerial = 0;
};

class CameraBrain : public Component {
public:
    static void Describe(TypeBuilder<CameraBrain>& t);

    // The live virtual camera (empty before the first late frame, or when none is active).
    Handle<VirtualCamera> LiveCamera() const { return _live; }
    bool IsBlending() const { return _blending; }
    // How far the blend to the live camera has come, 0 to 1 after the ease; 1 when not blending.
    float BlendWeight() const { return _blending ? _weight : 1.0f; }
    // The camera pose as last placed.
    const CameraPose& Output() const { return _output; }
    float BlendTime() const { return _blendTime; }
    void SetBlend(float seconds, const std::string& ease);
    // The next change of the live camera is a cut, and a blend under way ends at once: for a new scene's
    // cameras, when the old view is gone.
    void CutToNext() { _cutNext = true; }

    // Chooses the live camera, advances the blend by `dt` and places the Camera of this object.
    void UpdateCamera(float dt);

private:
    VirtualCamera* ChooseLive() const;
    float _blendTime = 2.0f;
    std::string _blendEase = "InOutQuad";
    Handle<VirtualCamera> _live;
    Handle<VirtualCamera> _from;
    CameraPose _fromPose;
    CameraPose _output;
    bool _blending = false;
    bool _placed = false;
    bool _cutNext = false;
    float _elapsed = 0.0f;
    float _weight = 1.0f;
};

// Places every camera brain in the late frame, and lists the live-camera changes in the report.
class CameraSystem : public Subsystem {
public:
    explicit CameraSystem(Runtime& runtime) : _runtime(runtime) {}
    const char* Name() const override { return "cameras"; }
    void LateFrame() override;
    void Report(Json& report) override;
    // Called by the brains when the live camera changes.
    void RecordSwitch(const std::string& camera);

private:
    Runtime& _runtime;
    History _switches{{{"live", History::Kind::Name}}};
};

// The engine name of an ease ("InOutQuad"), and back; false for an unknown name. "Cut" is not an ease.
const char* EaseName(Ease ease);
bool ParseEase(const std::string& name, Ease& out);

} // namespace engine
