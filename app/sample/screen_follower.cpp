/*
 * Each late frame, puts its object where the main camera shows the target, plus the offset;
 * without target or camera it stays put.
 */
#include "app/sample/screen_follower.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

namespace sample {

void ScreenFollower::OnLateFrame() {
    engine::SceneObject* followed = target.Get();
    engine::Camera* camera = engine::Camera::Main();
    if (!followed || !camera)
        return;
    const engine::Vec3 s = camera->WorldToScreenPoint(followed->GetTransform().Position());
    GetTransform().SetPosition({s.x + offset.x, s.y + offset.y, 0.0f});
}

} // namespace sample
