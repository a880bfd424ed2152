#pragma once
// The game's keys of the --report: "prefs" (the stored settings as their file holds them at exit), "levels"
// (one entry per level load, with its result once known) and "game" (the progress and the player's hand as
// the run ended). The hand is read before the world is torn down, so CaptureGameState runs before
// Runtime::Shutdown; without a capture "game" describes the world at the time of the report.

#include "engine/runtime.h"

namespace app {

class GameReport {
public:
    // Adds the report hook to `runtime`; the GameReport must outlive the report.
    explicit GameReport(engine::Runtime& runtime);
    void CaptureGameState();

    static engine::Json GameState();
    static engine::Json Levels();
    // The settings file's content, or empty sections when there is none.
    static engine::Json Prefs(engine::Runtime& runtime);

private:
    engine::Runtime& _runtime;
    engine::Json _captured;
};

} // namespace app
