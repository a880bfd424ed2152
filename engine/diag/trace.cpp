#include "engine/diag/trace.h"

#include <fstream>

#include "engine/diag/log.h"

namespace engine {

namespace {
int64_t Micros(double seconds) {
    return static_cast<int64_t>(seconds * 1e6 + 0.5);
}
} // namespace

Trace::Trace() {}

Trace::~Trace() {}

Trace& Trace::Current() {
    if (Trace* current = CurrentScope<Trace>::Find())
        return *current;
    static Trace fallback{Detached{}};
    return fallback;
}

void Trace::Instant(const std::string& name, const std::string& category, nlohmann::ordered_json args) {
    if (!_enabled)
        return;
    nlohmann::ordered_json e = {{"name", name},        {"cat", category}, {"ph", "i"}, {"s", "g"},
                                {"ts", Micros(Now())}, {"pid", 1},        {"tid", 1}};
    if (!args.is_null())
        e["args"] = std::move(args);
    _events.push_back(std::move(e));
}

void Trace::Span(const std::string& name, const std::string& category, double startSeconds,
                 double durationSeconds, nlohmann::ordered_json args) {
    if (!_enabled)
        return;
    nlohmann::ordered_json e = {{"name", name},
                                {"cat", category},
                                {"ph", "X"},
                                {"ts", Micros(startSeconds)},
                                {"dur", Micros(durationSeconds)},
                                {"pid", 1},
                                {"tid", 1}};
    if (!args.is_null())
        e["args"] = std::move(args);
    _events.push_back(std::move(e));
}

void Trace::Counter(const std::string& name, double value) {
    if (!_enabled)
        return;
    _events.push_back({{"name", name},
                       {"ph", "C"},
                       {"ts", Micros(Now())},
                       {"pid", 1},
                       {"tid", 1},
                       {"args", {{"value", value}}}});
}

nlohmann::ordered_json Trace::ToJson() const {
    nlohmann::ordered_json out;
    out["traceEvents"] = _events;
    out["displayTimeUnit"] = "ms";
    return out;
}

bool Trace::WriteFile(const std::string& path) const {
    std::ofstream f(path);
    if (!f) {
        Log::Error("Cannot write the trace file " + path);
        return false;
    }
    f << ToJson().dump() << '\n';
    return static_cast<bool>(f);
}

} // namespace engine
