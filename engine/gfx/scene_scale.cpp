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
    if (median > kBudgetMs) {
        _scale = std::max(kMin, _scale - kStep);
        _roomyWindows = 0;
    } else if (_scale < kMax) {
        const float up = std::min(kMax, _scale + kStep);
        const double expected = median * (up / _scale) * (up / _scale);
        _roomyWindows = expected < kHeadroomMs ? _roomyWindows + 1 : 0;
        if (_roomyWindows >= 2) {
            _scale = up;
            _roomyWindows = 0;
        }
    }
    return _scale;
}

} // namespace engine::gfx
