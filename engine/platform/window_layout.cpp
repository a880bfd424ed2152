/*
 * Rounds the fitted canvas to whole pixels, giving an empty rectangle for a window without area.
 */
#include "engine/platform/window_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect.h"

namespace engine {

PixelRect LetterboxRect(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    const ui::CanvasViewport v = ui::FitCanvas(width, height);
    const int x = static_cast<int>(std::lround(v.offset.x));
    const int y = static_cast<int>(std::lround(v.offset.y));
    // A 1080 by 1080 window has scale 0.5625, so 607.5 becomes 608 wide, at x 236.
    const int w = std::clamp(static_cast<int>(std::lround(kCanvasWidth * v.scale)), 1, width - x);
    const int h = std::clamp(static_cast<int>(std::lround(kCanvasHeight * v.scale)), 1, height - y);
    return {x, y, w, h};
}

} // namespace engine
