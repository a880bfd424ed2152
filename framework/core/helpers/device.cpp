/*
 * Publishes the screen's aspect ratio and derives density and size measures from the current
 * screen values at each call. Start-up takes a first ratio without raising the event; after that
 * each frame measures again and tells the listeners only about a change.
 */
#include "framework/core/helpers/device.h"

#include <cmath>

#include "engine/platform/quality.h"
#include "engine/platform/screen.h"

namespace TovrinTools::Core::Helpers {

float Device::ResolutionDownScale() {
    return static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::NativeWidth());
}

float Device::ResolutionDpi() {
    const float reported = engine::Screen::Dpi();
    // Fewer pixels over the same glass mean a lower density: 400 dpi at half the native width
    // gives 200.
    return (reported > 0.0f ? reported : fallbackDpi) * ResolutionDownScale();
}

float Device::FixedTargetDpi() {
    return ResolutionDpi() / engine::QualitySettings::ResolutionScalingFixedDpiFactor();
}

float Device::DeviceDiagonal() {
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    return std::sqrt(w * w + h * h);
}

bool Device::IsPhone() {
    // Pixels divided by pixels per inch give inches: 1080 x 1920 is about 2203 pixels, which at
    // 400 dpi is 5.5 inches, a phone.
    return DeviceDiagonal() / ResolutionDpi() < minTabletDiagonal;
}

void Device::AddRatioChangedListener(DesignPatterns::Listener<> listener) {
    OnRatioChanged.AddListener(std::move(listener));
}

void Device::RemoveRatioChangedListener(const DesignPatterns::Listener<>& listener) {
    OnRatioChanged.RemoveListener(listener);
}

void Device::ResetClassState() {
    ratio = 0.0f;
    b_ratio = 0.0f;
    OnRatioChanged.RemoveAllListener();
}

bool Device::MeasureRatio(float& out) {
    if (engine::Screen::Height() <= 0)
        return false;
    out = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    return true;
}

void Device::OnCreate() {
    SingletonAutoInitialize::OnCreate();
    MeasureRatio(ratio);
}

void Device::OnFrame() {
    if (!MeasureRatio(b_ratio))
        return;
    // An exact comparison is enough, as equal sizes divide to the same float; going from 1920 x
    // 1080 to 1280 x 720 raises nothing.
    if (b_ratio != ratio) {
        ratio = b_ratio;
        OnRatioChanged.Invoke();
    }
}

} // namespace TovrinTools::Core::Helpers
