// Loading a 1,000-object scene against parsing its JSON text alone, the two in turns (goal: at most 3 times
// the parse).
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/registration.h"
#include "app/sample/register_types.h"
#include "bench/in_turns.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/standard/standard_runtime.h"

namespace {

std::string SceneText(int objects) {
    std::ostringstream s;
    s << "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i)
            s << ",";
        s << "{\"id\": \"o" << i << "\", \"name\": \"Object " << i
          << "\", \"tag\": \"Untagged\", \"position\": [" << i << ", 0, " << (i % 17)
          << "], \"rotation\": [0, " << (i % 360) << ", 0], \"scale\": [1, 1, 1],"
          << " \"components\": [{\"type\": \"Spinner\", \"fields\": {\"degreesPerSecond\": " << (i % 90)
          << "}}]}";
    }
    s << "]}";
    return s.str();
}

// Loading the scene (parse, build, resolve and create: everything a load does) in turns with parsing its
// text alone, each by its thread's CPU time.
void BM_SceneLoadAgainstParse1000(benchmark::State& state) {
    app::RegisterAllTypesOrExit("bench_scene", sample::RegisterSampleTypes);
    engine::Log::SetQuiet(true);
    engine::RuntimeConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand-bench";
    engine::StandardRuntime runtime(cfg);
    const std::string text = SceneText(1000);
    engine::SceneLoader loader(runtime.GetWorld(), runtime.GetAssets());
    const int scene = runtime.GetWorld().AddScene("Bench");
    bench::MeasureInTurns(
        state,
        {"scene_load", 1,
         [&](int) {
             auto roots = loader.LoadScene(engine::Json::parse(text), "bench.json", scene);
             benchmark::DoNotOptimize(roots.data());
         }},
        {"json_parse", 1, [&](int) { benchmark::DoNotOptimize(engine::Json::parse(text)); }},
        [&] { runtime.GetWorld().UnloadSceneObjects(scene); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneLoadAgainstParse1000)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
