#pragma once
// The two virtual cameras of a level: the running camera that follows the hand and the close-up camera of
// encounters. The live one has priority 10, the other 5; the switches are static so that the encounter
// sequences reach the cameras of the last CameraController created without a reference.
//
// SetMainCameraOnceSeen lets a close-up that was shown be seen: a switch back that comes before the
// close-up's blend in has ended and held kCloseUpHoldSeconds waits until then (game time), unless a switch
// is asked for meanwhile. SetMainCamera switches at once.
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
#include "game/cameras/play_area.h"

namespace formhand {

class CameraController : public engine::Component {
public:
    static constexpr int kLivePriority = 10;
    static constexpr int kStandbyPriority = 5;
    static constexpr float kCloseUpHoldSeconds = 0.25f;

    static void Describe(engine::TypeBuilder<CameraController>& t);
    void OnCreate() override;
    // Makes a switch back that waited for the close-up to be seen, once its time has come.
    void OnFrame() override;

    static void SetMainCamera();
    // The switch back to the running camera, once the close-up has blended in and held.
    static void SetMainCameraOnceSeen();
    static void SetInteractionCamera();

    static engine::Handle<engine::VirtualCamera> mainCamera;
    static engine::Handle<engine::VirtualCamera> interactionCamera;
    // The game time at which the close-up was last asked for, and when a waiting switch back is due (-1:
    // none).
    static double closeUpSince;
    static double switchBackAt;

private:
    static void SwitchToMain();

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
    // Whether the running camera, with this target at `at`, shows FollowTarget (drawn as `boxes`) inside
    // `area`.
    bool Frames(const engine::VirtualCamera& camera, const engine::Vec3& at, const engine::CanvasRect& area,
                const std::vector<DrawnBox>& boxes);

    DrawnBoxGatherer _drawn;
};

// The point a close-up looks at: `Ahead` units in front of its FollowTarget (level with the ground, along its
// facing) at `Height`, placed each frame without lag. With the player's hand as the target it sits between
// the hand and what the hand faces in an encounter (an opponent one unit ahead, a wall, a rope), so a camera
// that follows and looks at it frames both.
class CloseUpFocus : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CloseUpFocus>& t);
    // Late in the frame, once the hand has moved, before the cameras are placed.
    void OnLateFrame() override;

    engine::Handle<engine::SceneObject> FollowTarget;
    float Ahead = 0.5f;
    float Height = 0.5f;
};

void RegisterCamerasTypes();

} // namespace formhand
