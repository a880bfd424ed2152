#pragma once
// How large the 3D scene is drawn, as a fraction of the game rectangle's width and of its height: the scene
// is drawn at that size and stretched over the rectangle, and the user interface, drawn over it at full
// size, stays sharp.
//
// Automatic, the scale follows the measured time of drawing a frame. Every kWindow frames it looks at the
// middle (median) time of those frames: above kBudgetMs it steps down by kStep, unless the size below was
// seen to draw hardly faster, and back up from a size that draws hardly faster than the one above (the time
// goes elsewhere than into the pixels, and a softer picture would buy nothing); when the frame one step up is
// expected (as seen there last, else growing with the pixels, the square of the scale) to take under
// kHeadroomMs, in two such windows in a row, it steps up. The gap between the two and a fresh window after
// every step keep it from flickering between two sizes; a single slow frame (a scene load) moves nothing.
// Fixed, the scale never changes. Nothing here reads a clock: the times are handed in.

#include <array>
#include <string>
#include <vector>

namespace engine {
class Settings;
}

namespace engine::gfx {

class SceneScale {
public:
    static constexpr float kMin = 0.5f;
    static constexpr float kMax = 1.0f;
    static constexpr float kStep = 0.125f;
    static constexpr int kWindow = 30;
    static constexpr double kBudgetMs = 7.0;
    static constexpr double kHeadroomMs = 5.0;
    // The stored setting that fixes the scale: a number from kMin to kMax; without it the scale is automatic.
    static constexpr const char* kSettingKey = "renderScale";
    // A smaller size is kept only when it draws faster than this share of the time of the size above.
    static constexpr double kWorthwhile = 0.9;

    // Automatic, starting at full size.
    SceneScale() = default;
    // Fixed at `scale`, held to kMin to kMax.
    static SceneScale Fixed(float scale);
    // From the stored settings: fixed when they hold kSettingKey, automatic when not. A value that is not a
    // number from kMin to kMax sets `error` (naming the settings file and the key) and gives automatic.
    static SceneScale FromSettings(const Settings& settings, std::string& error);

    bool IsFixed() const { return _fixed; }
    float Scale() const { return _scale; }
    // One frame's drawing time in milliseconds; gives the scale to draw the next frame at.
    float Observe(double drawMs);

private:
    static constexpr int kSteps = 5; // kMax down to kMin by kStep
    static int Step(float scale);
    static float ScaleOf(int step);
    bool _fixed = false;
    float _scale = kMax;
    std::vector<double> _times;
    int _roomyWindows = 0; // windows in a row with room for a step up
    // The last median seen at each step and the window it ended (counted from 1; 0 for none), remembered
    // for kRemembered windows.
    struct Seen {
        double medianMs = 0.0;
        int window = 0;
    };
    static constexpr int kRemembered = 60;
    static constexpr double kChanged = 0.7;
    std::array<Seen, kSteps> _seen{};
    int _windows = 0;
};

} // namespace engine::gfx
