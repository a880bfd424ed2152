#include "game/cameras/camera_controller.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/runtime.h"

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
