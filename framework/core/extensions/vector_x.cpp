/*
 * Stateless helpers for interpolating or drawing a number from an interval held in a Vec2,
 * normalising vectors, picking random points and moving one edge of a layout rectangle. The edge
 * setters write back the other component of the same corner, so each changes one edge only.
 */
#include "framework/core/extensions/vector_x.h"

#include <algorithm>

#include "framework/core/extensions/random_source.h"

namespace TovrinTools::Core::Extensions {

float VectorX::Lerp(engine::Vec2 interval, float value) {
    return interval.x + (interval.y - interval.x) * std::clamp(value, 0.0f, 1.0f);
}

float VectorX::RandomRange(engine::Vec2 p_range) {
    return RandomSource::Range(p_range.x, p_range.y);
}

engine::Vec3 CollisionX::Normalised(const engine::Vec3& v) {
    // Normals that oppose each other can cancel to nearly zero; dividing by such a length would
    // give huge or NaN components.
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : engine::Vec3(0.0f);
}

engine::Vec2 RectX::GetRandomPosition(const Rect& rect) {
    const float a = RandomSource::Range(-rect.width / 2.0f, rect.width / 2.0f);
    const float b = RandomSource::Range(-rect.height / 2.0f, rect.height / 2.0f);
    return {rect.x + a, rect.y + b};
}

void RectTransformX::SetLeft(engine::LayoutRect& rt, float left) {
    rt.SetOffsetMin({left, rt.OffsetMin().y});
}

void RectTransformX::SetRight(engine::LayoutRect& rt, float right) {
    // Offsets of the maximum corner count outwards, so an inset of 10 is stored as -10.
    rt.SetOffsetMax({-right, rt.OffsetMax().y});
}

void RectTransformX::SetTop(engine::LayoutRect& rt, float top) {
    rt.SetOffsetMax({rt.OffsetMax().x, -top});
}

void RectTransformX::SetBottom(engine::LayoutRect& rt, float bottom) {
    rt.SetOffsetMin({rt.OffsetMin().x, bottom});
}

} // namespace TovrinTools::Core::Extensions
