#pragma once
// Timelines: step a runtime whole frames, act at given moments, and record every change of a sampled value
// with the time it was first seen; or read the runtime's trace back as marks (an event's name at its time).
// Either is compared with the expected changes within one frame.
//
//     const auto camera = Record<bool>(*runtime, 2.0, [&] { return CloseUp(); });
//     ExpectTimeline<bool>(camera, {{0.0, false}, {0.35, true}, {1.25, false}});
//     ExpectMarks(Marks(runtime->GetTrace(), "WallInteractionHandler: Start", {"WallInteractionHandler"}),
//                 {{0.0, "WallInteractionHandler: Start"}, {0.25, "WallInteractionHandler: A: land"}});

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/diag/trace.h"
#include "engine/runtime.h"

namespace testsupport {

template <class T>
struct Change {
    double time; // seconds since the recording began
    T value;
};

inline constexpr double kFrame = 1.0 / 60.0;

using Moments = std::vector<std::pair<double, std::function<void()>>>;

// Steps whole frames for `seconds`, calling `at` (when given) once the clock has passed each of its moments,
// and records every change of `sample`, the first value at time 0.
template <class T>
std::vector<Change<T>> Record(engine::Runtime& runtime, double seconds, const std::function<T()>& sample,
                              Moments at = {}) {
    const auto now = [&] { return runtime.GetTime().time; };
    const double start = now();
    std::vector<Change<T>> out;
    size_t next = 0;
    auto take = [&] {
        const T v = sample();
        if (out.empty() || !(out.back().value == v))
            out.push_back({now() - start, v});
    };
    while (next < at.size() && at[next].first <= 0)
        at[next++].second();
    take();
    while (now() - start < seconds) {
        runtime.Step();
        while (next < at.size() && now() - start >= at[next].first - 1e-9)
            at[next++].second();
        take();
    }
    return out;
}

// Steps whole frames until `done` holds; false once `seconds` went by without it.
inline bool StepUntil(engine::Runtime& runtime, const std::function<bool()>& done, double seconds) {
    const double end = runtime.GetTime().time + seconds;
    while (!done()) {
        if (runtime.GetTime().time > end)
            return false;
        runtime.Step();
    }
    return true;
}

template <class T>
void ExpectTimeline(const std::vector<Change<T>>& actual, const std::vector<Change<T>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].time, expected[i].time, kFrame + 1e-6) << "change " << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << "change " << i;
    }
}

// A trace event as a change: its name at its time.
using Mark = Change<std::string>;

// Which trace events to read: those whose name begins with `prefix`, of `category` when it is not empty,
// whose argument "kind" is `kind` when it is not -1.
struct MarkFilter {
    std::string prefix;
    std::string category = "";
    int kind = -1;
};

namespace timeline_detail {
// The trace events that pass `filter` from the first event for which `origin(name, time)` holds on, at
// their trace times; `zero` is that event's time (-1 when none held).
template <class Origin>
std::vector<Mark> MarksFrom(const engine::Trace& trace, const Origin& origin, const MarkFilter& filter,
                            double& zero) {
    zero = -1;
    std::vector<Mark> out;
    for (const auto& e : trace.Events()) {
        const std::string name = e.value("name", "");
        const double t = e.value("ts", 0.0) / 1e6;
        if (zero < 0 && origin(name, t))
            zero = t;
        if (zero < 0 || name.rfind(filter.prefix, 0) != 0)
            continue;
        if (!filter.category.empty() && e.value("cat", "") != filter.category)
            continue;
        if (filter.kind >= 0 && !(e.contains("args") && e["args"].value("kind", -1) == filter.kind))
            continue;
        out.push_back({t, name});
    }
    return out;
}
} // namespace timeline_detail

// The trace events that pass `filter`, from the first event named `origin` on (from the first event at all
// when `origin` is empty), timed from that event; none when no event is so named.
inline std::vector<Mark> Marks(const engine::Trace& trace, const std::string& origin,
                               const MarkFilter& filter) {
    double zero = -1;
    std::vector<Mark> out = timeline_detail::MarksFrom(
        trace, [&](const std::string& name, double) { return origin.empty() || name == origin; }, filter,
        zero);
    for (Mark& m : out)
        m.time -= zero;
    return out;
}
// The trace events that pass `filter` at or after `from` (seconds of game time), timed from `from`.
inline std::vector<Mark> Marks(const engine::Trace& trace, double from, const MarkFilter& filter) {
    double zero = -1;
    std::vector<Mark> out = timeline_detail::MarksFrom(
        trace, [&](const std::string&, double t) { return t >= from - 1e-9; }, filter, zero);
    for (Mark& m : out)
        m.time -= from;
    return out;
}
// The time of the first of `marks`; -1 when there is none.
inline double FirstTime(const std::vector<Mark>& marks) {
    return marks.empty() ? -1.0 : marks.front().time;
}

inline void ExpectMarks(const std::vector<Mark>& actual, const std::vector<Mark>& expected) {
    ExpectTimeline(actual, expected);
}

} // namespace testsupport
