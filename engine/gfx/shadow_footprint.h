#pragma once
// Where on the screen a shadow can fall. What casts no shadow only receives them (the ground): it is shaded
// without looking into the shadow map, and then once more, with the shadow, inside these rectangles only.
// A caster's shadow lies in the volume its bounding box sweeps along the light, down to the lowest receiver;
// each rectangle holds the picture of one or more such volumes (the part in front of the eye), so nothing
// outside them is in shadow. A light that runs (nearly) level throws shadows without end: then the one
// rectangle is the whole viewport.

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/window_layout.h"

namespace engine::gfx {

// A box in the world, along its axes.
struct WorldBox {
    Vec3 lo{0.0f}, hi{0.0f};
};

struct ShadowCasters {
    std::vector<WorldBox> boxes; // each caster's bounds
    float floor = 0.0f;          // the height of the lowest receiver point
    // Widens every box by how far the shadow's soft edge and its lookup reach past the caster (world units).
    float margin = 0.0f;
};

// The rectangles (in the viewport's pixels, inside it, no two overlapping) that hold every caster's shadow
// volume, at most `most` of them. They are made of the cells of a grid laid over the viewport (kColumns by
// kRows): the cells a volume's picture touches, in runs along the rows, the runs of rows below one another
// that span the same columns joined; above `most`, the two whose joining adds the least area are joined.
// `viewProj` takes the world to the viewport's clip space; `lightDir` is the way the light travels.
constexpr int kFootprintColumns = 24;
constexpr int kFootprintRows = 42;
std::vector<PixelRect> ShadowFootprints(const Mat4& viewProj, const Vec3& lightDir,
                                        const ShadowCasters& casters, const PixelRect& viewport, size_t most);

} // namespace engine::gfx
