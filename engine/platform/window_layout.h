#pragma once
// Where the game sits in a window: the canvas (1080 by 1920 logical pixels, 9:16) scaled to the largest
// rectangle that fits and centred, with bars on the other sides; and window points mapped to canvas pixels.

#include "engine/core/math.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0; // from the bottom left of the window
    bool operator==(const PixelRect&) const = default;
};

// The letterboxed game rectangle in a window of `width` by `height` pixels.
PixelRect LetterboxRect(int width, int height);

// A window point (origin top left, y down, in the same units as `width` and `height`) in canvas pixels
// (origin bottom left, y up). Points on the bars map outside 0..1080 and 0..1920.
Vec2 WindowToCanvas(Vec2 windowPoint, int width, int height);

} // namespace engine
