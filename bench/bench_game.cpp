// The game's own figures, on the build's assets: a headless frame of the largest level (goal: at most 1 % of
// a 60 Hz frame, 166 us), its frames with the trace on and off in turns (goal: the trace adds at most 0.1 %
// of a 60 Hz frame, 16.7 us), start-up to the first frame of the first level (goal: at most 150 ms), and
// loading that level's scene against parsing the JSON files the load reads, the two in turns (goal: at most 3
// times the parse).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "bench/in_turns.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"

namespace {

constexpr int kMaxFramesToLevel = 600;

std::filesystem::path AssetsDir() {
    return std::filesystem::path(FORMHAND_SOURCE_DIR) / "assets";
}

// A runtime as the program makes it, headless, with a fresh data folder (the game starts at its first level)
// and the trace off.
std::unique_ptr<engine::Runtime> MakeRuntime() {
    app::RegisterAllTypesOrExit("bench_game");
    engine::Log::SetQuiet(true);
    engine::RuntimeConfig cfg;
    cfg.assetsDir = AssetsDir();
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand-bench-game";
    std::error_code ec;
    std::filesystem::remove_all(cfg.dataDir, ec);
    auto runtime = std::make_unique<engine::StandardRuntime>(cfg);
    TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(*runtime);
    runtime->GetTrace().SetEnabled(false);
    return runtime;
}

// Loads the main scene and steps until the game has loaded its first level; false when it never does.
bool StartToFirstLevel(engine::Runtime& runtime) {
    if (!runtime.LoadMainScene())
        return false;
    for (int i = 0; i < kMaxFramesToLevel && runtime.GetScenes().LoadHistory().size() < 2; ++i)
        runtime.Step();
    return runtime.GetScenes().LoadHistory().size() >= 2;
}

size_t CountTree(const engine::SceneObject* o) {
    size_t n = 1;
    for (size_t i = 0; i < o->GetTransform().ChildCount(); ++i)
        n += CountTree(&o->GetTransform().ChildObject(i));
    return n;
}

size_t SceneObjects(engine::Runtime& runtime, const std::string& scene) {
    engine::SceneRecord* record = runtime.GetWorld().FindScene(scene);
    if (!record)
        return 0;
    size_t n = 0;
    for (const engine::SceneObject* o : runtime.GetWorld().RootObjects(record->id))
        n += CountTree(o);
    return n;
}

// The level scenes of the build (every scene after the main one) and the one with the most objects.
struct LargestLevel {
    std::string name;
    size_t objects = 0;
    std::vector<std::filesystem::path> files; // the JSON files its load reads, scene file first
};

const LargestLevel& Largest() {
    static const LargestLevel largest = [] {
        LargestLevel best;
        auto probe = MakeRuntime();
        probe->GetScenes().ReadBuildList();
        const std::vector<std::string> levels(probe->GetScenes().BuildScenes().begin() + 1,
                                              probe->GetScenes().BuildScenes().end());
        probe.reset();
        for (const std::string& level : levels) {
            auto runtime = MakeRuntime();
            if (!runtime->LoadMainScene())
                continue;
            const auto before = runtime->GetAssets().LoadedNames();
            if (!runtime->GetScenes().LoadSceneNow(level))
                continue;
            const size_t objects = SceneObjects(*runtime, level);
            if (objects <= best.objects)
                continue;
            best = {level, objects, {AssetsDir() / "scenes" / (level + ".json")}};
            const std::set<std::string> old(before.begin(), before.end());
            for (const std::string& name : runtime->GetAssets().LoadedNames()) {
                const auto file = runtime->GetAssets().Locate(name);
                if (!old.count(name) && file.extension() == ".json")
                    best.files.push_back(file);
            }
        }
        return best;
    }();
    return largest;
}

// A runtime at the largest level, its start out of the way; null when the game does not get there.
std::unique_ptr<engine::Runtime> AtTheLargestLevel() {
    const LargestLevel& level = Largest();
    auto runtime = MakeRuntime();
    if (level.name.empty() || !StartToFirstLevel(*runtime))
        return nullptr;
    // The game starts at its first level; the largest takes its place.
    const std::string first = runtime->GetScenes().LoadHistory()[1];
    if (first != level.name) {
        runtime->GetScenes().UnloadScene(first);
        runtime->GetScenes().LoadSceneNow(level.name);
    }
    runtime->RunFrames(60); // first-frame calls and the level's start out of the way
    return runtime;
}

void BM_LevelFrame(benchmark::State& state) {
    auto runtime = AtTheLargestLevel();
    if (!runtime) {
        state.SkipWithError("the game did not reach a level");
        return;
    }
    for (auto _ : state)
        runtime->Step();
    state.counters["objects"] = static_cast<double>(Largest().objects);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// Frames of the same level with the trace on and off, in turns of ten: what the trace adds to a frame.
void BM_LevelFrameTracedInTurns(benchmark::State& state) {
    auto runtime = AtTheLargestLevel();
    if (!runtime) {
        state.SkipWithError("the game did not reach a level");
        return;
    }
    const auto frames = [&](bool traced) {
        return [&runtime, traced](int n) {
            runtime->GetTrace().SetEnabled(traced);
            for (int i = 0; i < n; ++i)
                runtime->Step();
        };
    };
    bench::MeasureInTurns(state, {"traced_frame", 10, frames(true)}, {"frame", 10, frames(false)});
    state.counters["objects"] = static_cast<double>(Largest().objects);
}
BENCHMARK(BM_LevelFrameTracedInTurns)->Unit(benchmark::kMicrosecond)->Iterations(100);

// Making the runtime, its start-up passes, the main scene and the frames until the first level's first frame.
void BM_StartupToFirstLevel(benchmark::State& state) {
    MakeRuntime().reset(); // the types register once, before the first start
    for (auto _ : state) {
        auto runtime = MakeRuntime();
        if (!StartToFirstLevel(*runtime)) {
            state.SkipWithError("the game did not reach a level");
            return;
        }
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstLevel)->Unit(benchmark::kMillisecond);

// The largest level's scene loaded into a running game whose main scene is loaded (its own prefabs and other
// assets are read for the first time, as when the game loads it), in turns with parsing the JSON text of the
// files that load reads, already in memory: the ratio of the two, each by its thread's CPU time.
void BM_LevelLoadAgainstParse(benchmark::State& state) {
    const LargestLevel& level = Largest();
    std::vector<std::string> texts;
    for (const auto& file : level.files) {
        std::ifstream f(file, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        texts.push_back(s.str());
    }
    std::unique_ptr<engine::Runtime> runtime;
    bench::MeasureInTurns(
        state,
        {"level_load", 1,
         [&](int) { benchmark::DoNotOptimize(runtime->GetScenes().LoadSceneNow(level.name)); }},
        {"json_parse", 1,
         [&](int) {
             for (const std::string& text : texts)
                 benchmark::DoNotOptimize(engine::Json::parse(text));
         }},
        [&] {
            runtime.reset();
            runtime = MakeRuntime();
            runtime->LoadMainScene();
        });
    runtime.reset();
    state.counters["objects"] = static_cast<double>(level.objects);
    state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_LevelLoadAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
