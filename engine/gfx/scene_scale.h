#pragma once
// How large the 3D scene is drawn, as a fraction of the game rectangle's width and of its height: the scene
// is drawn at that size and stretched over the rectangle, and the user interface, drawn over it at full
// size, stays sharp.
//
// Automatic, the scale follows the measured time of drawing a frame. Every kWindow frames it looks at the
// middle (median) time of those frames. Above kBudgetMs it steps down, by whole kSteps, to where the
// pixels' share would fit the budget (their time grows with the square of the scale); a step down that
// draws hardly faster in two windows in a row (the time goes elsewhere than into the pixels, and a softer
// picture would buy nothing; one window alone may have met a slow spell of the machine) is taken back, and
// the size above stays the lowest for a while. When the frame one step up is expected to take under
// kHeadroomMs, in two windows in a row, it steps up. The gap between the two and a fresh window after every
// step keep it from flickering between two sizes; a single slow frame (a scene load) moves nothing.
//
// Fixed, the scale never changes. Nothing here reads a clock: the times are handed in.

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
    // A step down is kept only when it draws faster than this share of the time before it.
    static constexpr double kWorthwhile = 0.97;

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
    // Windows for which a size found not worth drawing below stays the lowest.
    static constexpr int kRemembered = 60;
    static constexpr double kChanged = 0.7;
    bool _fixed = false;
    float _scale = kMax;
    std::vector<double> _times;
    int _roomyWindows = 0;    // windows in a row with room for a step up
    int _unworthyWindows = 0; // windows in a row over the budget since the last step down, hardly faster
    int _windows = 0;
    // The size of the last step down and its time, until a window within the budget keeps the step (0: none).
    float _cameFrom = 0.0f;
    double _cameFromMs = 0.0;
    // The lowest size worth drawing, found when a step below it bought nothing, with the time there and the
    // window it was found in (0: none).
    float _floor = kMin;
    double _floorMs = 0.0;
    int _floorWindow = 0;
};

} // namespace engine::gfx
