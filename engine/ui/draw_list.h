#pragma once
// How a drawing layer walks the user interface.
//
// Each frame, after the cameras have been placed and the user interface laid out (the late frame), call
// CollectUiDrawList(world) and draw its entries in order, back to front:
//
//   - canvases in their sort order (lowest first; equal orders in creation order), and within a canvas every
//     active object depth first in child order: a parent before its children, earlier siblings first;
//   - below an object with an enabled Mask, entries carry its clip: draw (and hit) only inside it;
//   - each entry is one active, enabled Graphic (an Image or a Text) with its rectangle in canvas pixels;
//   - before the graphic itself, draw the Shadow and Outline components of the same object (enabled ones),
//     in component order: a copy of the graphic shifted by the effect distance in the effect colour;
//   - an Image: its DrawnRect() in its colour, rounded by DrawnCornerRadius(), textured by Sprite() when it
//     names one; a Text: Runs() laid out in the rectangle by Alignment().
//
// The canvas maps to the window with ui::FitCanvas (uniform scale, centred). The 3D view (Camera,
// MeshRenderer, DirectionalLight in engine/render) is drawn first, into the same canvas viewport.
//
// The pointer's topmost element is the last entry under it that is a raycast target.

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect.h"

namespace engine {

class Graphic;
class World;

// Where an entry may show: a rectangle with rounded corners (canvas pixels). The default clips nothing.
struct UiClip {
    CanvasRect rect{Vec2(-1e7f), Vec2(1e7f)};
    float cornerRadius = 0.0f;
    bool Contains(Vec2 p) const;
    bool operator==(const UiClip&) const = default;
};

struct UiDrawEntry {
    Handle<Graphic> graphic;
    CanvasRect rect;
    int canvasOrder = 0;
    UiClip clip;
};

std::vector<UiDrawEntry> CollectUiDrawList(World& world);

} // namespace engine
