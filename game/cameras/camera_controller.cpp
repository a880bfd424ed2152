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

namespace {

void SetPriority(const engine::Handle<engine::VirtualCamera>& camera, int priority) {
    if (engine::VirtualCamera* c = camera.Get())
        c->SetPriority(priority);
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
}

void CameraController::SetMainCamera() {
    SetPriority(interactionCamera, kStandbyPriority);
    SetPriority(mainCamera, kLivePriority);
}

void CameraController::SetInteractionCamera() {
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
                                    const engine::CanvasRect& area) {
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
    engine::CanvasRect bounds;
    return ProjectedBounds(pose, *FollowTarget, bounds, real ? real->NearClip() : 0.3f) &&
           Inside(bounds, area);
}

void CameraTargetController::OnLateFrame() {
    engine::SceneObject* target = FollowTarget.Get();
    const engine::VirtualCamera* camera = CameraController::mainCamera.Get();
    if (!target || !camera || (camera->Follow().Get() != &Owner() && camera->LookAt().Get() != &Owner()) ||
        !IsDrawn(*target))
        return;
    engine::CanvasRect area = PlayArea(engine::TheWorld(), engine::Screen::Width(), engine::Screen::Height());
    area.min += engine::Vec2(kFramingMargin);
    area.max -= engine::Vec2(kFramingMargin);
    const engine::Vec3 p = GetTransform().Position();
    const engine::Vec3 q = target->GetTransform().Position();
    const engine::Vec3 ground(q.x, 0.0f, q.z);
    if (Frames(*camera, p, area))
        return;
    // The least further share of the gap that brings the hand inside; all of it when none does.
    float outside = 0.0f;
    float inside = 1.0f;
    if (Frames(*camera, ground, area))
        for (int i = 0; i < 16; ++i) {
            const float mid = (outside + inside) * 0.5f;
            (Frames(*camera, p + (ground - p) * mid, area) ? inside : outside) = mid;
        }
    GetTransform().SetPosition(p + (ground - p) * inside);
}

void RegisterCamerasTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<CameraController, engine::Component>("Formhand.Game.CameraController", "Formhand.Game");
    registry.Register<CameraTargetController, engine::Component>("Formhand.Game.CameraTargetController",
                                                                 "Formhand.Game");
    engine::StaticState::Register("CameraController", [] {
        CameraController::mainCamera = {};
        CameraController::interactionCamera = {};
    });
}

} // namespace formhand
