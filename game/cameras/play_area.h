#pragma once
// Where the player's hand may be seen. The play area is the part of the screen that the level's own
// controls leave free: below the level label, above the form buttons and the joystick at rest, clear of the
// screen's edges, in canvas pixels (1080 by 1920, origin bottom left) as the canvas is laid out on a screen
// of the given size. A hand's projected bounds are the rectangle its drawn meshes cover on the canvas, seen
// from a camera pose.
//
//     const engine::CanvasRect area = PlayArea(world, engine::Screen::Width(), engine::Screen::Height());
//     engine::CanvasRect bounds;
//     bool inside = ProjectedBounds(pose, hand, bounds) && Inside(bounds, area);

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/rect.h"

namespace formhand {

engine::CanvasRect PlayArea(engine::World& world, int screenWidth, int screenHeight);

// The canvas rectangle covered by the active mesh renderers of `object` and its descendants, seen from
// `pose` (the canvas's aspect, near clip at `nearClip`). False when nothing is drawn or a part of it lies
// behind the near clip.
// Whether `object` or a descendant has an active mesh renderer.
bool IsDrawn(engine::SceneObject& object);

bool ProjectedBounds(const engine::CameraPose& pose, engine::SceneObject& object, engine::CanvasRect& out,
                     float nearClip = 0.3f);

// A drawn mesh as the projection sees it: its local-to-world matrix and the half extents of its shape.
struct DrawnBox {
    engine::Mat4 localToWorld;
    engine::Vec3 halfExtents;
};

// The boxes of the active mesh renderers of `object` and its descendants, gathered once so that several
// camera poses can be tried against a hand that does not move meanwhile. Empty when nothing is drawn.
std::vector<DrawnBox> DrawnBoxes(engine::SceneObject& object);

// DrawnBoxes of one object, for a caller that asks every frame: the renderers of the tree are looked for
// again only when an object or a component came or went or an object changed parents (the world's holding
// and hierarchy versions) or another object is asked for; each frame takes the ones drawn then, with their
// transforms' current matrices. The same boxes as DrawnBoxes, in the same order.
class DrawnBoxGatherer {
public:
    const std::vector<DrawnBox>& Of(engine::SceneObject& object);

private:
    engine::Handle<engine::SceneObject> _object;
    uint64_t _holdingVersion = 0;
    uint64_t _hierarchyVersion = 0;
    std::vector<engine::Handle<engine::MeshRenderer>> _renderers; // of the whole tree, inactive parts too
    std::vector<DrawnBox> _boxes;
};

// As above, for boxes gathered beforehand; the same rectangle to the last bit.
bool ProjectedBounds(const engine::CameraPose& pose, const std::vector<DrawnBox>& boxes,
                     engine::CanvasRect& out, float nearClip = 0.3f);

inline bool Inside(const engine::CanvasRect& bounds, const engine::CanvasRect& area) {
    return bounds.min.x >= area.min.x && bounds.max.x <= area.max.x && bounds.min.y >= area.min.y &&
           bounds.max.y <= area.max.y;
}

// Whether the boxes, seen from `pose`, lie inside `area`: the answer of ProjectedBounds and Inside, to the
// last bit, with most boxes settled by their bounding spheres instead of their eight corners.
bool FitsInside(const engine::CameraPose& pose, const std::vector<DrawnBox>& boxes,
                const engine::CanvasRect& area, float nearClip = 0.3f);

} // namespace formhand
