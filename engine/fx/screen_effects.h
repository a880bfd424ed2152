#pragma once
// Short effects on the whole view that follow a hard hit (a lost duel, a broken wall): a flash over the 3D
// view that fades out, and a small shake of the camera that dies away. They only change what is drawn: the
// camera, its matrices and everything the game reads stay as they are.
//
// They are off until turned on (SetEnabled): tests, headless runs and the bot see none, and a player's run
// turns them on unless told otherwise. Hit() while they are off does nothing.

#include "engine/core/math.h"

namespace engine {

class ScreenEffects {
public:
    static constexpr double kFlashSeconds = 0.18;
    static constexpr double kShakeSeconds = 0.3;

    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Starts a flash of `flash` (its alpha at the start) and a shake of `shake` world units at the current
    // unscaled time.
    static void Hit(const Color& flash, float shake);
    // The flash at unscaled time `now` (alpha 0 when none shows), and the shake's offset of the eye across
    // the view (camera x and y).
    static Color FlashAt(double now);
    static Vec2 ShakeAt(double now);
    // Off, and nothing playing.
    static void Reset();
};

} // namespace engine
