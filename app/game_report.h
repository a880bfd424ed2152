#pragma once
// The game's keys of the --report: "prefs" (the stored settings as their file holds them at exit), "levels"
// (one entry per level load, with its result once known), "game" (the progress and the player's hand as
// the run ended) and "view" ({"frames": N, "hand_outside": M}: of the N frames drawn with a live player's
// hand, the M in which its projected bounds left the play area of the reported screen, game/cameras/
// play_area.h). The hand is read before the world is torn down, so CaptureGameState runs before
// Runtime::Shutdown; without a capture "game" describes the world at the time of the report.

#include "engine/runtime.h"

namespace app {

class GameReport {
public:
    // Adds the report hook to `runtime`; the GameReport must outlive the report. The frames that show the
    // hand are counted only for a run that writes a report (`countView`): play without one pays nothing.
    GameReport(engine::Runtime& runtime, bool countView);
    void CaptureGameState();

    static engine::Json GameState();
    static engine::Json Levels();
    // The settings file's content, or empty sections when there is none.
    static engine::Json Prefs(engine::Runtime& runtime);

    // Whether the live hand, seen from the real camera as placed this frame, stays in the play area; true
    // when there is no hand, nothing of it is drawn or there is no camera.
    static bool HandInView();

private:
    engine::Runtime& _runtime;
    engine::Json _captured;
    int64_t _viewFrames = 0;
    int64_t _handOutside = 0;
};

} // namespace app
