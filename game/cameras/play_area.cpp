#include "game/cameras/play_area.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_controller.h"
#include "game/hands/movement_joystick.h"

namespace formhand {

namespace {

// The corners of a built-in shape around its origin (mesh assets are taken as a unit box).
engine::Vec3 HalfExtents(engine::MeshKind kind) {
    switch (kind) {
    case engine::MeshKind::Capsule:
    case engine::MeshKind::Cylinder:
        return {0.5f, 1.0f, 0.5f};
    case engine::MeshKind::Plane:
        return {5.0f, 0.0f, 5.0f};
    default:
        return {0.5f, 0.5f, 0.5f};
    }
}

} // namespace

engine::CanvasRect PlayArea(engine::World& world, int screenWidth, int screenHeight) {
    // The part of the canvas the screen shows (all of it when the canvas fits inside the screen).
    const engine::ui::CanvasViewport v = engine::ui::FitCanvas(screenWidth, screenHeight);
    engine::CanvasRect area{{0.0f, 0.0f}, {engine::kCanvasWidth, engine::kCanvasHeight}};
    if (screenWidth > 0 && screenHeight > 0) {
        const engine::Vec2 shown = engine::Vec2(screenWidth, screenHeight) / v.scale;
        area.min = glm::max(area.min, -v.offset / v.scale);
        area.max = glm::min(area.max, -v.offset / v.scale + shown);
    }
    if (engine::Text* label = GameManager::LevelText.Get(); label && label->Owner().ActiveInHierarchy())
        area.max.y = std::min(area.max.y, engine::ui::WorldRect(label->Owner()).min.y);
    for (UIController* buttons : world.FindAll<UIController>())
        area.min.y = std::max(area.min.y, engine::ui::WorldRect(buttons->Owner()).max.y);
    for (MovementJoystick* joystick : world.FindAll<MovementJoystick>())
        area.min.y = std::max(area.min.y, joystick->RestRect().max.y);
    return area;
}

bool IsDrawn(engine::SceneObject& object) {
    for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>())
        if (renderer->IsActiveAndEnabled())
            return true;
    return false;
}

namespace {

DrawnBox BoxOf(const engine::MeshRenderer& renderer) {
    return {renderer.GetTransform().LocalToWorld(), HalfExtents(renderer.Kind())};
}

} // namespace

std::vector<DrawnBox> DrawnBoxes(engine::SceneObject& object) {
    std::vector<DrawnBox> boxes;
    for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>())
        if (renderer->IsActiveAndEnabled())
            boxes.push_back(BoxOf(*renderer));
    return boxes;
}

const std::vector<DrawnBox>& DrawnBoxGatherer::Of(engine::SceneObject& object) {
    engine::World& world = engine::TheWorld();
    if (_object.Get() != &object || _holdingVersion != world.HoldingVersion() ||
        _hierarchyVersion != world.HierarchyVersion()) {
        _object = engine::Handle<engine::SceneObject>(&object);
        _holdingVersion = world.HoldingVersion();
        _hierarchyVersion = world.HierarchyVersion();
        _renderers.clear();
        for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>(true))
            _renderers.emplace_back(renderer);
    }
    _boxes.clear();
    for (const engine::Handle<engine::MeshRenderer>& handle : _renderers)
        if (engine::MeshRenderer* renderer = handle.Get();
            renderer && !renderer->IsBeingDestroyed() && renderer->IsActiveAndEnabled())
            _boxes.push_back(BoxOf(*renderer));
    return _boxes;
}

bool ProjectedBounds(const engine::CameraPose& pose, engine::SceneObject& object, engine::CanvasRect& out,
                     float nearClip) {
    return ProjectedBounds(pose, DrawnBoxes(object), out, nearClip);
}

namespace {

engine::Mat4 ToClip(const engine::CameraPose& pose, float nearClip) {
    const engine::Mat4 view =
        glm::inverse(glm::translate(engine::Mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation));
    const engine::Mat4 projection =
        glm::perspectiveLH_NO(glm::radians(pose.fieldOfView), engine::Camera::Aspect(), nearClip, 1000.0f);
    return projection * view;
}

} // namespace

bool FitsInside(const engine::CameraPose& pose, const std::vector<DrawnBox>& boxes,
                const engine::CanvasRect& area, float nearClip) {
    if (boxes.empty())
        return false;
    const engine::Mat4 toClip = ToClip(pose, nearClip);
    // A world point's clip x, y and w are dot products with these rows; a canvas bound is then a plane
    // through the eye (canvas x >= a is clip x - (2a / width - 1) clip w >= 0, clip w > 0), and the near clip
    // is clip w >= nearClip. Each is kept as a Vec4 whose dot product with (point, 1) is positive inside.
    const auto row = [&](int r) {
        return engine::Vec4(toClip[0][r], toClip[1][r], toClip[2][r], toClip[3][r]);
    };
    const engine::Vec4 x = row(0), y = row(1), w = row(3);
    const auto along = [](float bound, float size) { return 2.0f * bound / size - 1.0f; };
    const engine::Vec4 planes[5] = {
        x - along(area.min.x, engine::kCanvasWidth) * w,  along(area.max.x, engine::kCanvasWidth) * w - x,
        y - along(area.min.y, engine::kCanvasHeight) * w, along(area.max.y, engine::kCanvasHeight) * w - y,
        w - engine::Vec4(0.0f, 0.0f, 0.0f, nearClip),
    };
    // A box whose bounding sphere lies inside every plane by a clear margin (far above the rounding of any
    // corner's projection) is inside corner for corner; the rest are projected corner by corner, as the
    // rectangle of ProjectedBounds is, so the answer is that of ProjectedBounds and Inside to the last bit.
    float reachPerUnit[5];
    for (int i = 0; i < 5; ++i)
        reachPerUnit[i] = glm::length(engine::Vec3(planes[i]));
    std::vector<DrawnBox> unsettled;
    for (const DrawnBox& box : boxes) {
        const engine::Vec3 centre(box.localToWorld[3]);
        const engine::Vec3 h = box.halfExtents;
        const float radius = (h.x * glm::length(engine::Vec3(box.localToWorld[0])) +
                              h.y * glm::length(engine::Vec3(box.localToWorld[1])) +
                              h.z * glm::length(engine::Vec3(box.localToWorld[2]))) *
                             1.0001f;
        for (int i = 0; i < 5; ++i) {
            const float reach = radius * reachPerUnit[i];
            const float atCentre = glm::dot(engine::Vec3(planes[i]), centre);
            if (atCentre + planes[i].w - reach <=
                1e-4f * (std::abs(atCentre) + std::abs(planes[i].w) + reach)) {
                unsettled.push_back(box);
                break;
            }
        }
    }
    if (unsettled.empty())
        return true;
    engine::CanvasRect bounds;
    return ProjectedBounds(pose, unsettled, bounds, nearClip) && Inside(bounds, area);
}

bool ProjectedBounds(const engine::CameraPose& pose, const std::vector<DrawnBox>& boxes,
                     engine::CanvasRect& out, float nearClip) {
    const engine::Mat4 toView = ToClip(pose, nearClip);
    out = {engine::Vec2(1e30f), engine::Vec2(-1e30f)};
    // Only a corner's clip x, y and w are read: each box's matrix to clip space is made of those rows alone,
    // and its eight corners are sums of the matrix's columns scaled by the half extents. Both are the very
    // sums and products that multiplying the whole matrices and each corner would do, in the same order,
    // so every corner lands where the full product puts it, to the last bit.
    const auto xyw = [](const engine::Vec4& v) { return engine::Vec3(v.x, v.y, v.w); };
    const engine::Vec3 view0 = xyw(toView[0]), view1 = xyw(toView[1]), view2 = xyw(toView[2]),
                       view3 = xyw(toView[3]);
    for (const DrawnBox& box : boxes) {
        engine::Vec3 toClip[4];
        for (int c = 0; c < 4; ++c) {
            const engine::Vec4& b = box.localToWorld[c];
            toClip[c] = view0 * b[0] + view1 * b[1] + view2 * b[2] + view3 * b[3];
        }
        const engine::Vec3 h = box.halfExtents;
        // A corner is (x0 + x1) + (x2 + x3) with xk = column k times the corner's coordinate k, w being 1.
        const engine::Vec3 x = toClip[0] * h.x, y = toClip[1] * h.y, z = toClip[2] * h.z;
        const engine::Vec3 xy[4] = {-x + -y, x + -y, -x + y, x + y};
        const engine::Vec3 zw[2] = {-z + toClip[3], z + toClip[3]};
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 clip = xy[corner & 3] + zw[corner >> 2];
            if (clip.z < nearClip)
                return false;
            const engine::Vec2 ndc = engine::Vec2(clip) / clip.z;
            const engine::Vec2 canvas =
                (ndc * 0.5f + 0.5f) * engine::Vec2(engine::kCanvasWidth, engine::kCanvasHeight);
            out.min = glm::min(out.min, canvas);
            out.max = glm::max(out.max, canvas);
        }
    }
    return !boxes.empty();
}

} // namespace formhand
