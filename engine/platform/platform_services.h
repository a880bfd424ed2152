/*
 * Keeps two histories, haptic pulses and level events, filled by the Record methods and read by
 * Report and the accessors.
 */
#pragma once
// The platform services of a run (haptics, analytics): what they recorded, for the report.

#include <filesystem>

#include "engine/diag/history.h"
#include "engine/runtime.h"

namespace engine {

class PlatformServices : public Subsystem {
public:
    explicit PlatformServices(Runtime& runtime) : _runtime(runtime) {}
    const char* Name() const override { return "platform"; }
    void Report(Json& report) override;

    void RecordHaptic(int kind);
    void RecordLevelProgression(int level, const std::string& event);
    const Json& HapticRecords() const { return _haptics.AsJson(); }
    const Json& AnalyticsRecords() const { return _analytics.AsJson(); }
    std::filesystem::path AnalyticsFile() const;

private:
    // Held by reference, so the runtime must outlive this object.
    Runtime& _runtime;
    History _haptics{{{"kind", History::Kind::Number}}};
    // RecordLevelProgression passes the number first, then the name, to match.
    History _analytics{{{"level", History::Kind::Number}, {"event", History::Kind::Name}}};
    // Set at the first failed write, so the warning is not repeated.
    bool _warnedWrite = false;
};

} // namespace engine
