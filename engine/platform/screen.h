#pragma once
// The screen as the platform reports it: size in pixels, the display's native width and its dots per inch.
// Headless runs take these from the command line; windowed runs from the window and the display.

namespace engine {

struct ScreenInfo {
    int width = 1080;
    int height = 1920;
    int nativeWidth = 1080;
    float dpi = 440.0f; // 0 or less when the platform does not know
};

class Screen {
public:
    static int Width() { return Info().width; }
    static int Height() { return Info().height; }
    static int NativeWidth() { return Info().nativeWidth; }
    static float Dpi() { return Info().dpi; }
    static const ScreenInfo& Info();
    static void Set(const ScreenInfo& info);
};

} // namespace engine
