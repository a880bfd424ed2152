/*
 * Picks the camera to draw from and takes world points through view and clip space to canvas
 * pixels. The matrices are rebuilt from the transform and fields on each call, so no cached state
 * can go stale.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/ui/rect.h"

namespace engine {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("_fieldOfView", &Camera::_fieldOfView, ([](const float& v) {
                return v > 0.0f && v < 180.0f ? std::string()
                                              : std::string("must be between 0 and 180 degrees");
            }))
        .Field("_nearClip", &Camera::_nearClip, (checks::Positive<float>))
        .Field("_farClip", &Camera::_farClip, (checks::Positive<float>))
        .Field("_backgroundColor", &Camera::_backgroundColor)
        .Field("_horizonColor", &Camera::_horizonColor);
}

Camera* Camera::Main() {
    if (!World::HasCurrent())
        return nullptr;
    Camera* first = nullptr;
    // An enabled tagged camera wins even when an untagged one was found earlier; a disabled one is
    // passed over despite its tag.
    for (Camera* c : World::Current().FindAll<Camera>()) {
        if (!c->Enabled())
            continue;
        if (c->CompareTag("MainCamera"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

float Camera::Aspect() {
    return kCanvasWidth / kCanvasHeight;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    const Mat4 placement = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(placement);
}

Mat4 Camera::ProjectionMatrix() const {
    // The field checks test each distance alone, so the far one is held beyond the near one: near
    // 10 with far 5 gives 10.01.
    const float farClip = std::max(_farClip, _nearClip * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(_fieldOfView), Aspect(), _nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix() * view;
    // Here w equals the view depth, so a point in the camera's own plane cannot be divided and
    // gets the canvas centre.
    if (std::abs(clip.w) < 1e-12f)
        return {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f, view.z};
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * kCanvasWidth, (ndc.y * 0.5f + 0.5f) * kCanvasHeight, view.z};
}

} // namespace engine
