#pragma once
// The two virtual cameras of a level: the running camera that follows the hand and the close-up camera of
// encounters. The live one has priority 10, the other 5; the switches are static so that the encounter
// sequences reach the cameras of the last CameraController created without a reference.
//
// CameraTargetController trails its FollowTarget at ground level: each frame it closes the fraction
// deltaTime * FollowSpeed (at most all) of its distance to the point under the target, and copies the
// target's rotation exactly.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/virtual_camera.h"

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
    void OnFrame() override;

    engine::Handle<engine::SceneObject> FollowTarget;
    float FollowSpeed = 2.0f;
};

void RegisterCamerasTypes();

} // namespace formhand
