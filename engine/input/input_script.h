#pragma once
// Input scripts: timed pointer and key events in a JSON file, played through the same event system as a
// window's input. This is how tests, bots and bug reports drive the game.
//
//   [
//     { "time": 0.5,  "event": "pointer_down", "x": 540, "y": 300 },
//     { "time": 0.6,  "event": "pointer_move", "x": 600, "y": 420, "pointer": 0 },
//     { "time": 0.8,  "event": "pointer_up",   "x": 600, "y": 420 },
//     { "time": 1.0,  "event": "key_down", "key": "Q" },
//     { "time": 1.25, "event": "key_up",   "key": "Q" }
//   ]
//
// Times are seconds of unscaled time from the start of the run, never decreasing; positions are canvas pixels
// (1080 by 1920, origin bottom left); "pointer" is 0 for the mouse (the default) and 1 and up for touches.
// An event is delivered at the start of the first frame whose unscaled time has reached its time.
//
// A recorded script may end with { "time": T, "event": "end" }: the run it came from ended at T. A headless
// run told no length lasts until then.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input_events.h"
#include "engine/core/type_registry.h"

namespace engine {

struct TimedInputEvent {
    double time = 0.0;
    InputEvent event;
};

// Parses a script; throws DataError naming `file`, the event's index and the field. The time of a closing
// "end" entry goes to `runEnd` (left as it is without one).
std::vector<TimedInputEvent> ParseInputScript(const Json& document, const std::string& file,
                                              std::optional<double>* runEnd = nullptr);
std::vector<TimedInputEvent> LoadInputScript(const std::filesystem::path& file,
                                             std::optional<double>* runEnd = nullptr);

// The script of `events`, closed by an "end" entry when `runEnd` is set. Times keep every digit, so a replay
// sees each event in the frame that recorded it.
Json InputScriptJson(const std::vector<TimedInputEvent>& events, std::optional<double> runEnd);
// Writes it to `file` whole or not at all (a temporary file beside it, then renamed); false with `error`
// naming the file.
bool WriteInputScript(const std::filesystem::path& file, const std::vector<TimedInputEvent>& events,
                      std::optional<double> runEnd, std::string& error);

} // namespace engine
