#pragma once
// A trace of what happened when, written as Chrome trace-event JSON that timeline viewers open. Moments and
// counters are stamped with the run's unscaled time, so a headless run marks the same moments every time.
// Spans (a frame and its parts, a scene load) measure wall-clock time: a run of nested spans starts at the
// run's time of its outermost span, or just after the previous outermost span when that one ran longer, so
// spans never overlap and a slow frame shows where its time went. A span costs two clock reads and one
// record; none when the trace is disabled.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/current.h"

namespace engine {

class Trace {
public:
    // The trace of the running program; a disabled stand-in when there is none.
    static Trace& Current();
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // The stand-in for a missing trace stays disabled and keeps no clock.
    void SetEnabled(bool enabled) { _enabled = enabled && !_detached; }
    bool Enabled() const { return _enabled; }
    void SetClock(const double* seconds) { _clock = _detached ? nullptr : seconds; }

    // A moment, with optional arguments.
    void Instant(const std::string& name, const std::string& category, nlohmann::ordered_json args = {});
    // A span from `startSeconds` lasting `durationSeconds`.
    void Span(const std::string& name, const std::string& category, double startSeconds,
              double durationSeconds, nlohmann::ordered_json args = {});
    // A value over time (a counter track).
    void Counter(const std::string& name, double value);

    // Opens a span; close it with EndSpan in nested order (TraceSpan does both). -1 when disabled.
    // `name` and `category` are kept as pointers: pass string literals.
    int BeginSpan(const char* name, const char* category, std::string scene = {}, int64_t frame = -1);
    void EndSpan(int span);

    // A span as recorded: microseconds on the trace's time line; `frame` is -1 and `scene` empty unless
    // given.
    struct SpanRecord {
        const char* name;
        const char* category;
        double startMicros;
        double durationMicros;
        int depth; // 0 for an outermost span
        int64_t frame;
        std::string scene;
    };
    const std::vector<SpanRecord>& Spans() const { return _spans; }

    size_t EventCount() const { return _events.size(); }
    const std::vector<nlohmann::ordered_json>& Events() const { return _events; }
    nlohmann::ordered_json ToJson() const;
    // Returns false (and logs) when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    struct Detached {};
    explicit Trace(Detached) : _enabled(false), _current(*this, false), _detached(true) {}
    double Now() const { return _clock ? *_clock : 0.0; }
    bool _enabled = true;
    const double* _clock = nullptr;
    std::vector<nlohmann::ordered_json> _events;
    CurrentScope<Trace> _current{*this};
    bool _detached = false;
    using WallClock = std::chrono::steady_clock;
    double WallMicros(WallClock::time_point t) const;
    std::vector<SpanRecord> _spans;
    int _openSpans = 0;
    double _anchorMicros = 0.0;
    WallClock::time_point _anchorWall;
    double _lastEndMicros = 0.0;
};

// A span for the lifetime of the object: `TraceSpan span(trace, "physics step", "frame");`.
class TraceSpan {
public:
    TraceSpan(Trace& trace, const char* name, const char* category, std::string scene = {},
              int64_t frame = -1)
        : _trace(trace), _span(trace.BeginSpan(name, category, std::move(scene), frame)) {}
    ~TraceSpan() { _trace.EndSpan(_span); }
    TraceSpan(const TraceSpan&) = delete;
    TraceSpan& operator=(const TraceSpan&) = delete;

private:
    Trace& _trace;
    int _span;
};

} // namespace engine
