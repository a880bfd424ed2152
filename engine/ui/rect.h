#pragma once
// Canvas geometry of user-interface objects.
//
// The canvas is 1080 by 1920 logical pixels, origin at the bottom left, y up, scaled to fit whatever window
// or screen shows it. A user-interface object is a scene object with a layout rectangle (SceneObject::Rect())
// below a Canvas. Its transform's world position is its pivot on the canvas, in canvas pixels: moving an
// object to (x, y, 0) puts its pivot at canvas pixel (x, y). The layout rectangle gives its size and
// anchoring:
//
//   size                = parent size * (anchorMax - anchorMin) + sizeDelta
//   local position (xy) = parent size * (anchorMin + (anchorMax - anchorMin) * pivot - parent pivot)
//                         + anchoredPosition
//
// The two are kept in step by SyncRect: when code moved the transform since the last sync, the anchored
// position is recomputed from it; otherwise the local position is recomputed from the rectangle (so scene
// data, size changes of the parent and anchor changes move the object). At an object's first sync the
// transform counts as moved when its local x or y is not 0 (a copy, or an object that code placed); else the
// rectangle places it. The user-interface subsystem syncs every object before drawing, the event system what
// it hit-tests; the geometry queries below sync what they read.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class World;

inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;

// An axis-aligned rectangle on the canvas, in canvas pixels.
struct CanvasRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const CanvasRect&) const = default;
};

namespace ui {

// The size of an object's rectangle (anchors and size delta against its parent's size), unscaled. Objects
// without a layout rectangle have the size of the canvas.
Vec2 RectSize(SceneObject& object);
// The rectangle the object covers on the canvas, in canvas pixels (its transform's scale applied).
CanvasRect WorldRect(SceneObject& object);
// Brings the object's transform and rectangle in step (its parents first).
void SyncRect(SceneObject& object);
// The same for the object alone, when its parents are known to be in step (walks from the root down).
void SyncRectAlone(SceneObject& object);
// The rectangle as it stands, without syncing (after a sync of the object and its parents).
CanvasRect CurrentWorldRect(const SceneObject& object);
// Syncs every user-interface object of the world, parents before children.
void SyncAllRects(World& world);
// Forgets what the syncs saw, as at start-up.
void ForgetRectSyncs();

// Where the canvas sits in a window or screen of `width` by `height` pixels: uniformly scaled to fit,
// centred.
struct CanvasViewport {
    float scale = 1.0f;
    Vec2 offset{0.0f}; // of the canvas's bottom-left corner, in window pixels from the bottom left
};
CanvasViewport FitCanvas(int width, int height);
// A window position (pixels from the top left, as windows report them) in canvas pixels.
Vec2 WindowToCanvas(Vec2 windowPixels, int windowWidth, int windowHeight);

} // namespace ui
} // namespace engine
