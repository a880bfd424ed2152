#pragma once
// The layout rectangle of a user-interface object: anchors in the parent's rectangle, a pivot, a size and an
// anchored position, in canvas pixels. The canvas maths that places rectangles lives with the user interface.

#include "engine/core/math.h"

namespace engine {

struct LayoutRect {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 anchoredPosition{0.0f, 0.0f};

    // Corner offsets from the anchor reference points.
    Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot); }
    void SetOffsetMin(Vec2 v) {
        const Vec2 offsetMax = OffsetMax();
        sizeDelta = offsetMax - v;
        anchoredPosition = v + sizeDelta * pivot;
    }
    void SetOffsetMax(Vec2 v) {
        const Vec2 offsetMin = OffsetMin();
        sizeDelta = v - offsetMin;
        anchoredPosition = offsetMin + sizeDelta * pivot;
    }
    bool operator==(const LayoutRect&) const = default;
};

} // namespace engine
