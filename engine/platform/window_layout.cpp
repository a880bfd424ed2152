#include "engine/platform/window_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;
} // namespace

PixelRect LetterboxRect(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    const float scale =
        std::min(static_cast<float>(width) / kCanvasWidth, static_cast<float>(height) / kCanvasHeight);
    const int w = std::max(1, static_cast<int>(std::lround(kCanvasWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(kCanvasHeight * scale)));
    return {(width - w) / 2, (height - h) / 2, std::min(w, width), std::min(h, height)};
}

Vec2 WindowToCanvas(Vec2 windowPoint, int width, int height) {
    const PixelRect r = LetterboxRect(width, height);
    if (r.width <= 0 || r.height <= 0)
        return Vec2(0.0f);
    const float fromBottom = static_cast<float>(height) - windowPoint.y;
    return {(windowPoint.x - static_cast<float>(r.x)) * kCanvasWidth / static_cast<float>(r.width),
            (fromBottom - static_cast<float>(r.y)) * kCanvasHeight / static_cast<float>(r.height)};
}

} // namespace engine
