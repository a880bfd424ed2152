#pragma once
// Two operations measured in turns within one benchmark, for a goal that is the ratio of their costs.
//
// Each side is timed by the CPU time of the thread that runs it, so other work on a busy machine (which takes
// the processor away from us but runs none of our instructions) changes neither figure; and since the two
// take turns through the same run, a slow spell, a cold cache or a grown heap falls on both alike, where two
// benchmarks run one after the other would each meet a different machine. The order alternates from one
// iteration to the next, so that neither side always runs on what the other left warm.
//
// Each iteration is one turn: `prepare` untimed, then each side once, `first.run(first.count)` and
// `second.run(second.count)`, each doing that many operations (a cheap operation is timed over many, a clock
// read costs tens of nanoseconds). The counters, per operation, in microseconds: "<name>_us" of each side,
// the least over the iterations (noise only ever adds time, so the least is the figure it disturbs least),
// and "ratio", first over second of those least times.
//
//     MeasureInTurns(state, {"scene_load", 1, [&](int) { loader.LoadScene(Json::parse(text), "a.json", id);
//     }},
//                    {"json_parse", 1, [&](int) { Json::parse(text); }},
//                    [&] { world.UnloadSceneObjects(id); }); // counters scene_load_us, json_parse_us, ratio

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "bench/clocks.h"

namespace bench {

struct Side {
    std::string name;
    int count = 1;                // operations a turn
    std::function<void(int)> run; // does that many
};

inline void MeasureInTurns(benchmark::State& state, const Side& first, const Side& second,
                           const std::function<void()>& prepare = {}) {
    double least[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    const Side* sides[2] = {&first, &second};
    bool firstGoesFirst = true;
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        for (int turn = 0; turn < 2; ++turn) {
            const int i = firstGoesFirst ? turn : 1 - turn;
            const double start = ThreadCpuSeconds();
            sides[i]->run(sides[i]->count);
            least[i] = std::min(least[i], (ThreadCpuSeconds() - start) / sides[i]->count);
        }
        firstGoesFirst = !firstGoesFirst;
    }
    state.counters[first.name + "_us"] = least[0] * 1e6;
    state.counters[second.name + "_us"] = least[1] * 1e6;
    state.counters["ratio"] = least[1] > 0.0 ? least[0] / least[1] : 0.0;
}

} // namespace bench
