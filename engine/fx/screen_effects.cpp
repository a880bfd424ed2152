/*
 * Keeps the last hit and works out its flash and shake for a given moment. Hit stores the unscaled
 * time, colour and strength; FlashAt and ShakeAt derive their results from those and `now`, with
 * no update between frames. A new hit replaces the old one. Turning the effects off blocks new
 * hits only, while Reset also clears the one in progress.
 */
#include "engine/fx/screen_effects.h"

#include <cmath>

#include "engine/runtime.h"

namespace engine {

namespace {

struct State {
    bool enabled = false;
    double start = -1.0; // unscaled time of the last hit; below 0 for none
    Color flash{1.0f, 1.0f, 1.0f, 0.0f};
    float shake = 0.0f;
};

State& Effects() {
    static State state;
    return state;
}

} // namespace

void ScreenEffects::SetEnabled(bool enabled) {
    Effects().enabled = enabled;
}

bool ScreenEffects::Enabled() {
    return Effects().enabled;
}

void ScreenEffects::Hit(const Color& flash, float shake) {
    State& s = Effects();
    if (!s.enabled || !Runtime::HasCurrent())
        return;
    s.start = Runtime::Current().GetTime().unscaledTime;
    s.flash = flash;
    s.shake = shake;
}

Color ScreenEffects::FlashAt(double now) {
    const State& s = Effects();
    Color c = s.flash;
    const double t = now - s.start;
    // Alpha falls linearly: 0.6 at the hit is 0.3 after 0.09 s. A `now` before the hit shows
    // nothing.
    c.a = s.start < 0.0 || t < 0.0 || t >= kFlashSeconds
              ? 0.0f
              : s.flash.a * static_cast<float>(1.0 - t / kFlashSeconds);
    return c;
}

Vec2 ScreenEffects::ShakeAt(double now) {
    const State& s = Effects();
    const double t = now - s.start;
    if (s.start < 0.0 || t < 0.0 || t >= kShakeSeconds)
        return Vec2(0.0f);
    // Two shakes of unlike speeds, so it does not read as a swing; dying away to nothing.
    const float fade = static_cast<float>(1.0 - t / kShakeSeconds);
    const auto tf = static_cast<float>(t);
    // Squaring the fade leaves a quarter of the strength at half time, 0.15 s.
    return Vec2(std::sin(tf * 71.0f), std::sin(tf * 53.0f + 1.3f)) * s.shake * fade * fade;
}

void ScreenEffects::Reset() {
    Effects() = State{};
}

} // namespace engine
