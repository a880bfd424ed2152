#pragma once
// The order in which the opaque objects of a view are drawn: front to back, so that the depth test turns
// away the hidden parts of what comes later before they are shaded.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::gfx {

// An object's bounding sphere in the world.
struct DrawBounds {
    Vec3 centre{0.0f};
    float radius = 0.0f;
};

// The indices of `bounds` by the view depth of each sphere's far side, nearest first; equal depths keep
// their order. Ordering by the far side rather than the centre puts what stands in front of another before
// it, and the long ground and its edges, which hide nothing that stands on them, after what stands on them.
// `view` is the world-to-eye matrix, its z running away from the eye.
void OrderFrontToBack(const Mat4& view, const std::vector<DrawBounds>& bounds, std::vector<uint32_t>& order);

} // namespace engine::gfx
