#pragma once
// The two virtual cameras of a level: the running camera that follows the hand and the close-up camera of
// encounters. The live one has priority 10, the other 5; the switches are static so that the encounter
// sequences reach the cameras of the last CameraController created without a reference.
//
// CameraTargetController trails its FollowTarget at ground level: each frame it closes the fraction
// deltaTime * FollowSpeed (at most all) of its distance to the point under the target, and copies the
// target's rotation exactly. It starts on the point under the target, and when the running camera (the
// CameraController's main camera, following this target) would show the target's drawn bounds outside the
// play area (game/cameras/play_area.h) it closes just enough more of the gap, late in the frame, after the
// sequences have moved the hand: the hand stays in view through a knock-back and from the first frame on.
//
// A CameraController, when created, makes the real camera cut to its cameras: a new level starts framed.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/rect.h"

namespace formhand {

class CameraController : public engine::Component {
public:
    static constexpr int kLivePriority = 10;
    static constexpr int kStandbyPriority = 5;

    static void Describe(engine::TypeBuilder<CameraController>& t);
    void OnCreate() override;

    static void SetMainCamera();
    static void SetInteractionCamera();

    static engine::Handle<engine::VirtualCamera> mainCamera;
    static engine::Handle<engine::VirtualCamera> interactionCamera;

private:
    engine::Handle<engine::VirtualCamera> _mainCamera;
    engine::Handle<engine::VirtualCamera> _interactionCamera;
};

class CameraTargetController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CameraTargetController>& t);
    // Kept this far (canvas pixels) inside the play area.
    static constexpr float kFramingMargin = 24.0f;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;

    engine::Handle<engine::SceneObject> FollowTarget;
    float FollowSpeed = 2.0f;

private:
    // Whether the running camera, with this target at `at`, shows FollowTarget inside `area`.
    bool Frames(const engine::VirtualCamera& camera, const engine::Vec3& at, const engine::CanvasRect& area);
};

void RegisterCamerasTypes();

} // namespace formhand
