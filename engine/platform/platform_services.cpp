/*
 * Takes haptic pulses and level events from static calls and records them with the current
 * runtime. Each call is logged first, then handed to the runtime's PlatformServices if there is
 * one. That adds it to the history when the runtime keeps one and marks the trace either way;
 * level events are also appended to a file.
 */
#include "engine/platform/platform_services.h"

#include "engine/diag/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/storage/data_folder.h"

namespace engine {

namespace {
// Null without a current runtime; the callers then only log.
PlatformServices* Services() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSubsystem<PlatformServices>() : nullptr;
}
} // namespace

void Haptics::Play(int kind) {
    Log::Debug("Haptic pulse " + std::to_string(kind));
    if (PlatformServices* s = Services())
        s->RecordHaptic(kind);
}

void Analytics::LevelProgression(int level, const std::string& event) {
    Log::Debug("Analytics: level " + std::to_string(level) + " " + event);
    if (PlatformServices* s = Services())
        s->RecordLevelProgression(level, event);
}

std::filesystem::path PlatformServices::AnalyticsFile() const {
    return _runtime.DataDir() / Analytics::kFileName;
}

void PlatformServices::RecordHaptic(int kind) {
    const double time = _runtime.GetTime().unscaledTime;
    if (_runtime.KeepsHistory())
        _haptics.Add(time, {kind});
    _runtime.GetTrace().Instant("haptic", "platform", {{"kind", kind}});
}

void PlatformServices::RecordLevelProgression(int level, const std::string& event) {
    const double time = _runtime.GetTime().unscaledTime;
    // One object serves both the trace and the file, so the two agree.
    const Json line = {{"time", time}, {"level", level}, {"event", event}};
    // The file below is written whether or not history is kept.
    if (_runtime.KeepsHistory())
        _analytics.Add(time, {level}, {event});
    _runtime.GetTrace().Instant("analytics", "platform", line);
    // Each line whole or not at all: a full disk never glues the next line to half of this one.
    try {
        AppendToFile(AnalyticsFile(), line.dump() + '\n');
    } catch (const WriteError& e) {
        // Only the first failure is logged; later events still try to write.
        if (!_warnedWrite)
            Log::Warning(std::string("Cannot write the analytics file: ") + e.what());
        _warnedWrite = true;
    }
}

void PlatformServices::Report(Json& report) {
    report["haptics"] = _haptics.AsJson();
    report["analytics"] = _analytics.AsJson();
}

} // namespace engine
