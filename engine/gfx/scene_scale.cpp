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
    // Much faster or slower than when it was set, the scene has changed: the lowest size worth drawing may
    // be another.
    if (_floorWindow > 0 && (_windows - _floorWindow > kRemembered || median < _floorMs * kChanged ||
                             median * kChanged > _floorMs)) {
        _floor = kMin;
        _floorWindow = 0;
    }
    if (median <= kBudgetMs) {
        _cameFrom = 0.0f;
        _unworthyWindows = 0;
        const float up = std::min(kMax, _scale + kStep);
        const double expected = median * (up / _scale) * (up / _scale);
        _roomyWindows = up > _scale && expected < kHeadroomMs ? _roomyWindows + 1 : 0;
        if (_roomyWindows >= 2) {
            _scale = up;
            _roomyWindows = 0;
        }
        return _scale;
    }
    _roomyWindows = 0;
    if (_cameFrom > 0.0f && median > _cameFromMs * kWorthwhile) {
        // The step down bought nothing for its softer picture, in two windows in a row (one alone may have
        // met a slow spell of the machine): back up, and no lower for a while.
        if (++_unworthyWindows < 2)
            return _scale;
        _unworthyWindows = 0;
        _scale = _floor = _cameFrom;
        _floorMs = _cameFromMs;
        _floorWindow = _windows;
        _cameFrom = 0.0f;
        return _scale;
    }
    _unworthyWindows = 0;
    if (_scale <= _floor)
        return _scale;
    // Down to where the pixels' time would fit the budget, by at least a step, in whole steps.
    const float fits = _scale * static_cast<float>(std::sqrt(kBudgetMs / median));
    const float step = std::min(_scale - kStep, kMax - kStep * std::ceil((kMax - fits) / kStep - 1e-4f));
    _cameFrom = _scale;
    _cameFromMs = median;
    _scale = std::max(step, _floor);
    return _scale;
}

} // namespace engine::gfx
