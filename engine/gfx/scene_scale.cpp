#include "engine/gfx/scene_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/storage/settings.h"

namespace engine::gfx {

SceneScale SceneScale::Fixed(float scale) {
    SceneScale s;
    s._fixed = true;
    s._scale = std::clamp(scale, kMin, kMax);
    return s;
}

SceneScale SceneScale::FromSettings(const Settings& settings, std::string& error) {
    if (!settings.HasKey(kSettingKey))
        return {};
    const float value = settings.GetFloat(kSettingKey, std::numeric_limits<float>::quiet_NaN());
    if (std::isfinite(value) && value >= kMin && value <= kMax)
        return Fixed(value);
    std::ostringstream what;
    what << settings.File().string() << ": the setting \"" << kSettingKey << "\" ";
    if (std::isnan(value))
        what << "is not a number of its \"float\" section";
    else
        what << "is " << value;
    what << "; it fixes the scale of the 3D scene from " << kMin << " to " << kMax
         << " (without it the scale follows the frame time, as it does now)";
    error = what.str();
    return {};
}

float SceneScale::Observe(double drawMs) {
    if (_fixed)
        return _scale;
    _times.push_back(drawMs);
    if (static_cast<int>(_times.size()) < kWindow)
        return _scale;
    std::nth_element(_times.begin(), _times.begin() + kWindow / 2, _times.end());
    const double median = _times[kWindow / 2];
    _times.clear();
    ++_windows;
    const int step = Step(_scale);
    // Much faster or slower than when last seen at this size, the scene has changed: what was seen at the
    // other sizes no longer tells.
    const double before = _seen[static_cast<size_t>(step)].medianMs;
    if (before > 0.0 && (median < before * kChanged || median * kChanged > before))
        _seen = {};
    _seen[static_cast<size_t>(step)] = {median, _windows};
    // What was seen at a step lately; 0 when never, or too long ago to tell about the scene as it is now.
    auto seenAt = [this](int at) {
        const Seen& seen = _seen[static_cast<size_t>(at)];
        return seen.window > 0 && _windows - seen.window <= kRemembered ? seen.medianMs : 0.0;
    };
    if (median > kBudgetMs) {
        _roomyWindows = 0;
        // A smaller size that draws hardly faster buys nothing for its softer picture: back up from one, and
        // not down to one (what costs the time there is not the pixels).
        const double above = step > 0 ? seenAt(step - 1) : 0.0;
        const double below = step + 1 < kSteps ? seenAt(step + 1) : 0.0;
        if (above > 0.0 && median > above * kWorthwhile)
            _scale = ScaleOf(step - 1);
        else if (step + 1 < kSteps && !(below > 0.0 && below > median * kWorthwhile))
            _scale = ScaleOf(step + 1);
    } else if (step > 0) {
        // Expected one step up: as seen there, else the pixels' share grown with the square of the scale.
        const float up = ScaleOf(step - 1);
        const double seen = seenAt(step - 1);
        const double expected = seen > 0.0 ? seen : median * (up / _scale) * (up / _scale);
        _roomyWindows = expected < kHeadroomMs ? _roomyWindows + 1 : 0;
        if (_roomyWindows >= 2) {
            _scale = up;
            _roomyWindows = 0;
        }
    }
    return _scale;
}

int SceneScale::Step(float scale) {
    return std::clamp(static_cast<int>(std::lround((kMax - scale) / kStep)), 0, kSteps - 1);
}

float SceneScale::ScaleOf(int step) {
    return kMax - kStep * static_cast<float>(step);
}

} // namespace engine::gfx
