#pragma once
// A trace of what happened when, written as Chrome trace-event JSON that timeline viewers open. Time stamps
// are the run's unscaled time, so a headless run gives the same trace every time.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/current.h"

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
};

} // namespace engine
