/*
 * Collects timeline events and turns them into one JSON document. Instant, Span and Counter build
 * their JSON at once in _events, while BeginSpan and EndSpan fill plain records in _spans that
 * ToJson converts when asked. Until SetClock supplies a time, the run's clock reads 0. Spans
 * opened with BeginSpan must close in nested order, because the outermost one sets the anchor for
 * those inside it and its end limits how early the next may start.
 */
#include "engine/diag/trace.h"

#include <algorithm>
#include <fstream>

#include "engine/diag/log.h"

namespace engine {

namespace {
int64_t Micros(double seconds) {
    // Adding a half before the cast rounds to the nearest microsecond: 1.2345678 s gives 1234568.
    return static_cast<int64_t>(seconds * 1e6 + 0.5);
}
} // namespace

Trace::Trace() {}

Trace::~Trace() {}

Trace& Trace::Current() {
    if (Trace* current = CurrentScope<Trace>::Find())
        return *current;
    // Callers need no null check: without a current trace they get this one, which SetEnabled
    // cannot turn on.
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

double Trace::WallMicros(WallClock::time_point t) const {
    return _anchorMicros + std::chrono::duration<double, std::micro>(t - _anchorWall).count();
}

int Trace::BeginSpan(const char* name, const char* category, std::string scene, int64_t frame) {
    if (!_enabled)
        return -1;
    const auto now = WallClock::now();
    if (_openSpans == 0) {
        // Run time may advance less than the wall time a span took. If the last outermost span
        // began at 1000000 and ran 30000 while the run moved on 16000, this one starts at 1030000,
        // not 1016000.
        _anchorMicros = std::max(static_cast<double>(Micros(Now())), _lastEndMicros);
        _anchorWall = now;
    }
    // A duration of -1 marks the span as open; its depth is the number of spans already open
    // around it.
    _spans.push_back({name, category, WallMicros(now), -1.0, _openSpans, frame, std::move(scene)});
    ++_openSpans;
    return static_cast<int>(_spans.size() - 1);
}

void Trace::EndSpan(int span) {
    // The -1 from a disabled trace ends here, so callers can close a span without checking.
    if (span < 0 || static_cast<size_t>(span) >= _spans.size() || _openSpans == 0)
        return;
    const double end = WallMicros(WallClock::now());
    SpanRecord& s = _spans[static_cast<size_t>(span)];
    s.durationMicros = end - s.startMicros;
    if (--_openSpans == 0)
        _lastEndMicros = end;
}

nlohmann::ordered_json Trace::ToJson() const {
    nlohmann::ordered_json out;
    nlohmann::ordered_json events = _events;
    for (const SpanRecord& s : _spans) {
        if (s.durationMicros < 0.0)
            continue; // still open when the trace was written
        nlohmann::ordered_json e = {
            {"name", s.name},          {"cat", s.category}, {"ph", "X"}, {"ts", s.startMicros},
            {"dur", s.durationMicros}, {"pid", 1},          {"tid", 1}};
        // The args object comes into being with the first write to it, so a span with neither
        // frame nor scene has none.
        if (s.frame >= 0)
            e["args"]["frame"] = s.frame;
        if (!s.scene.empty())
            e["args"]["scene"] = s.scene;
        events.push_back(std::move(e));
    }
    out["traceEvents"] = std::move(events);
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
