#include "game/cameras/camera_controller.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "game/cameras/play_area.h"

namespace formhand {

engine::Handle<engine::VirtualCamera> CameraController::mainCamera;
engine::Handle<engine::VirtualCamera> CameraController::interactionCamera;
double CameraController::closeUpSince = -1.0;
double CameraController::switchBackAt = -1.0;

namespace {

void SetPriority(const engine::Handle<engine::VirtualCamera>& camera, int priority) {
    if (engine::VirtualCamera* c = camera.Get())
        c->SetPriority(priority);
}

// How long a close-up stays once asked for: the blend that brings it in, then a hold.
double CloseUpSeconds() {
    const engine::CameraBrain* brain = engine::World::Current().FindFirst<engine::CameraBrain>();
    return (brain ? brain->BlendTime() : 0.0f) + CameraController::kCloseUpHoldSeconds;
}

double Now() {
    return engine::GameTime().time;
}

} // namespace

void CameraController::Describe(engine::TypeBuilder<CameraController>& t) {
    t.Field("_mainCamera", &CameraController::_mainCamera);
    t.Field("_interactionCamera", &CameraController::_interactionCamera);
}

void CameraController::OnCreate() {
    mainCamera = _mainCamera;
    interactionCamera = _interactionCamera;
    // The last level's cameras are gone: there is no view to blend from.
    for (engine::CameraBrain* brain : engine::TheWorld().FindAll<engine::CameraBrain>())
        brain->CutToNext();
    // A switch back still waiting belonged to the cameras of a level gone.
    closeUpSince = -1.0;
    switchBackAt = -1.0;
}

void CameraController::OnFrame() {
    // A frame's time summed in floats falls a hair short of the whole.
    if (switchBackAt >= 0.0 && Now() >= switchBackAt - 1e-6)
        SwitchToMain();
}

void CameraController::SetMainCamera() {
    SwitchToMain();
}

void CameraController::SetMainCameraOnceSeen() {
    const engine::VirtualCamera* closeUp = interactionCamera.Get();
    if (closeUp && closeUp->Priority() == kLivePriority && closeUpSince >= 0.0) {
        const double due = closeUpSince + CloseUpSeconds();
        if (Now() < due - 1e-6) {
            switchBackAt = due;
            return;
        }
    }
    SwitchToMain();
}

void CameraController::SwitchToMain() {
    switchBackAt = -1.0;
    SetPriority(interactionCamera, kStandbyPriority);
    SetPriority(mainCamera, kLivePriority);
}

void CameraController::SetInteractionCamera() {
    switchBackAt = -1.0;
    const engine::VirtualCamera* closeUp = interactionCamera.Get();
    if (!closeUp || closeUp->Priority() != kLivePriority)
        closeUpSince = Now();
    SetPriority(mainCamera, kStandbyPriority);
    SetPriority(interactionCamera, kLivePriority);
}

void CameraTargetController::Describe(engine::TypeBuilder<CameraTargetController>& t) {
    t.Field("FollowTarget", &CameraTargetController::FollowTarget);
    t.Field("FollowSpeed", &CameraTargetController::FollowSpeed, engine::checks::NotNegative<float>);
}

void CameraTargetController::OnFirstFrame() {
    if (engine::SceneObject* target = FollowTarget.Get()) {
        const engine::Vec3 q = target->GetTransform().Position();
        GetTransform().SetPosition({q.x, 0.0f, q.z});
        GetTransform().SetRotation(target->GetTransform().Rotation());
    }
}

void CameraTargetController::OnFrame() {
    engine::SceneObject* target = FollowTarget.Get();
    if (!target)
        return;
    engine::Transform& own = GetTransform();
    const engine::Vec3 p = own.Position();
    const engine::Vec3 q = target->GetTransform().Position();
    const engine::Vec3 ground(q.x, 0.0f, q.z);
    const float t = std::clamp(engine::GameTime().deltaTime * FollowSpeed, 0.0f, 1.0f);
    own.SetPosition(p + (ground - p) * t);
    own.SetRotation(target->GetTransform().Rotation());
}

bool CameraTargetController::Frames(const engine::VirtualCamera& camera, const engine::Vec3& at,
                                    const engine::CanvasRect& area, const std::vector<DrawnBox>& boxes) {
    // The running camera's pose with this target at `at`, as the camera will place itself.
    const auto placeOf = [&](const engine::Handle<engine::SceneObject>& o) {
        return o.Get() == &Owner() ? at : o->GetTransform().Position();
    };
    engine::CameraPose pose = camera.Pose();
    if (camera.Follow())
        pose.position = placeOf(camera.Follow()) + camera.FollowOffset();
    if (camera.LookAt()) {
        const engine::Vec3 direction = placeOf(camera.LookAt()) - pose.position;
        if (glm::length(direction) > 1e-6f)
            pose.rotation = engine::math::LookRotation(direction);
    }
    pose.fieldOfView = camera.FieldOfView();
    const engine::Camera* real = engine::Camera::Main();
    return FitsInside(pose, boxes, area, real ? real->NearClip() : 0.3f);
}

void CameraTargetController::OnLateFrame() {
    engine::SceneObject* target = FollowTarget.Get();
    const engine::VirtualCamera* camera = CameraController::mainCamera.Get();
    if (!target || !camera || (camera->Follow().Get() != &Owner() && camera->LookAt().Get() != &Owner()))
        return;
    // The hand keeps still while camera places are tried: its boxes are gathered once.
    const std::vector<DrawnBox>& boxes = _drawn.Of(*target);
    if (boxes.empty())
        return;
    engine::CanvasRect area = PlayArea(engine::TheWorld(), engine::Screen::Width(), engine::Screen::Height());
    area.min += engine::Vec2(kFramingMargin);
    area.max -= engine::Vec2(kFramingMargin);
    const engine::Vec3 p = GetTransform().Position();
    const engine::Vec3 q = target->GetTransform().Position();
    const engine::Vec3 ground(q.x, 0.0f, q.z);
    if (Frames(*camera, p, area, boxes))
        return;
    // The least further share of the gap that brings the hand inside; all of it when none does.
    float outside = 0.0f;
    float inside = 1.0f;
    if (Frames(*camera, ground, area, boxes))
        for (int i = 0; i < 16; ++i) {
            const float mid = (outside + inside) * 0.5f;
            (Frames(*camera, p + (ground - p) * mid, area, boxes) ? inside : outside) = mid;
        }
    GetTransform().SetPosition(p + (ground - p) * inside);
}

void CloseUpFocus::Describe(engine::TypeBuilder<CloseUpFocus>& t) {
    t.Field("FollowTarget", &CloseUpFocus::FollowTarget);
    t.Field("Ahead", &CloseUpFocus::Ahead);
    t.Field("Height", &CloseUpFocus::Height, engine::checks::NotNegative<float>);
}

void CloseUpFocus::OnLateFrame() {
    const engine::SceneObject* target = FollowTarget.Get();
    if (!target)
        return;
    const engine::Transform& t = target->GetTransform();
    engine::Vec3 forward = t.Forward();
    forward.y = 0.0f;
    if (glm::length(forward) > 1e-6f)
        forward = glm::normalize(forward);
    const engine::Vec3 p = t.Position();
    GetTransform().SetPosition(engine::Vec3(p.x, Height, p.z) + forward * Ahead);
}

void RegisterCamerasTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<CameraController, engine::Component>("Formhand.Game.CameraController", "Formhand.Game");
    registry.Register<CameraTargetController, engine::Component>("Formhand.Game.CameraTargetController",
                                                                 "Formhand.Game");
    registry.Register<CloseUpFocus, engine::Component>("Formhand.Game.CloseUpFocus", "Formhand.Game");
    engine::StaticState::Register("CameraController", [] {
        CameraController::mainCamera = {};
        CameraController::interactionCamera = {};
        CameraController::closeUpSince = -1.0;
        CameraController::switchBackAt = -1.0;
    });
}

} // namespace formhand
