// The cost of one frame of 1,000 objects, each with a per-frame component.
#include <benchmark/benchmark.h>

#include "app/registration.h"
#include "app/sample/register_types.h"
#include "app/sample/spinner.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"

namespace {

void BM_Frame1000(benchmark::State& state) {
    app::RegisterAllTypesOrExit("bench_frame", sample::RegisterSampleTypes);
    engine::Log::SetQuiet(true);
    engine::RuntimeConfig cfg;
    // No scene is loaded; the objects are made in code below.
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand-bench";
    engine::StandardRuntime runtime(cfg);
    constexpr int kObjects = 1000;
    for (int i = 0; i < kObjects; ++i)
        runtime.GetWorld().CreateObject("spinner")->AddComponent<sample::Spinner>();
    runtime.Step(); // first-frame calls out of the way
    for (auto _ : state)
        runtime.Step();
    // Frames times objects is divided by the measured time and then inverted, which leaves seconds
    // per object and frame: at 50 us a frame, 50 us / 1,000 = 50 ns. What a step costs apart from
    // the objects is spread over them too.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
