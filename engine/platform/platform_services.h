#pragma once
// The platform services of a run (haptics, analytics): what they recorded, for the report.

#include <filesystem>

#include "engine/runtime.h"

namespace engine {

class PlatformServices : public Subsystem {
public:
    explicit PlatformServices(Runtime& runtime) : _runtime(runtime) {}
    const char* Name() const override { return "platform"; }
    void Report(Json& report) override;

    void RecordHaptic(int kind);
    void RecordLevelProgression(int level, const std::string& event);
    const Json& HapticRecords() const { return _haptics; }
    const Json& AnalyticsRecords() const { return _analytics; }
    std::filesystem::path AnalyticsFile() const;

private:
    Runtime& _runtime;
    Json _haptics = Json::array();
    Json _analytics = Json::array();
    bool _warnedWrite = false;
};

} // namespace engine
