#pragma once
// Where the game sits in a window: the canvas (ui::FitCanvas) scaled to the largest 9:16 rectangle that fits
// and centred, with bars on the other sides, in whole pixels for drawing.

namespace engine {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0; // from the bottom left of the window
    bool operator==(const PixelRect&) const = default;
};

// The letterboxed game rectangle in a window of `width` by `height` pixels.
PixelRect LetterboxRect(int width, int height);

} // namespace engine
