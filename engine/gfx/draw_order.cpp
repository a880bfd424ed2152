#include "engine/gfx/draw_order.h"

#include <algorithm>
#include <numeric>

namespace engine::gfx {

void OrderFrontToBack(const Mat4& view, const std::vector<DrawBounds>& bounds, std::vector<uint32_t>& order) {
    order.resize(bounds.size());
    std::iota(order.begin(), order.end(), 0u);
    const Vec4 depthRow(view[0][2], view[1][2], view[2][2], view[3][2]);
    std::vector<float> far(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i)
        far[i] = glm::dot(depthRow, Vec4(bounds[i].centre, 1.0f)) + bounds[i].radius;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return far[a] < far[b]; });
}

} // namespace engine::gfx
