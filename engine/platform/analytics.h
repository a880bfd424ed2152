#pragma once
// The sink behind the publisher SDK's analytics: level progression events, appended as JSON lines
// ({"time": 12.5, "level": 3, "event": "start"}) to "analytics.jsonl" in the persistent data directory and
// listed in the report (`analytics`: time, level number, event). Times are seconds of unscaled time.

#include <string>

namespace engine {

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    // `event` is "start", "complete" or "failed".
    static void LevelProgression(int level, const std::string& event);
};

} // namespace engine
