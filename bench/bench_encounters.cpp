// A headless frame of a level of 1,500 opponents while the bot plays it, as --prove plays every level: the
// key opponent waits ahead of the hand, the other 1,499 stand far beyond it, 3 units apart. An opponent is
// about 60 objects, so 1,500 (about 90,500 objects with the level kit) are the most a scene holds within its
// limit of 100,000. Goal: at most 0.375 ms a frame (0.5 ms for 2,000 at the same cost each), so that an
// encounter far from the hand costs nearly nothing. The same level of 100 opponents beside it: the CPU time
// of an encounter stays the same at 1,500 (within 1.2 times), since a hand standing still costs nothing per
// frame (its animator is settled and its colliders are not looked at until something moves them). The level
// is written here, into a copy of the build's assets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/autoplay.h"
#include "app/prove.h"
#include "app/registration.h"
#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "game/flow/game_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFramesMeasured = 300;

// The key opponent 60 units ahead, and the others beyond it from 80 units on, 3 units apart (as the level
// guide asks of hands) in rows of twenty, wider and longer than the ground.
std::string LevelText(int opponents) {
    const char* kinds[] = {"OpponentRock", "OpponentPaper", "OpponentScissors", "OpponentIdle"};
    std::string out =
        R"({"objects":[{"prefab":"LevelKit","name":"LevelKit","overrides":[{"path":"PlayerHand",)"
        R"("component":"Player","fields":{"KeyOpponents":["boss"]}}]},)"
        R"({"prefab":"OpponentScissors","id":"boss","name":"boss","position":[0,0,60],)"
        R"("rotation":[0,180,0]})";
    for (int i = 0; i < opponents - 1; ++i) {
        const std::string id = "o" + std::to_string(i);
        out += R"(,{"prefab":")" + std::string(kinds[i % 4]) + R"(","id":")" + id + R"(","name":")" + id +
               R"(","position":[)" + std::to_string(-28.5 + 3.0 * (i % 20)) + ",0," +
               std::to_string(80.0 + 3.0 * (i / 20)) + R"(],"rotation":[0,180,0]})";
    }
    return out + "]}";
}

void MeasureEncounters(benchmark::State& state, int opponents) {
    app::RegisterAllTypesOrExit("bench_encounters");
    engine::Log::SetQuiet(true);
    const fs::path dir =
        fs::temp_directory_path() / ("formhand-bench-encounters-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(FORMHAND_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    const std::string level = LevelText(opponents);
    for (const auto& entry : fs::directory_iterator(dir / "assets/scenes"))
        if (entry.path().stem().string().rfind("Lvl_", 0) == 0)
            std::ofstream(entry.path()) << level;
    {
        engine::StaticState::ResetAll();
        engine::StandardRuntime runtime(app::QuietHeadlessConfig(dir / "assets", dir / "data"));
        TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
        auto* autoplay =
            runtime.AddSubsystem(std::make_unique<app::Autoplay>(runtime, app::AutoplayMode::Win, 1));
        if (!runtime.LoadMainScene()) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        formhand::GameManager::PlayFromScene(0);
        runtime.RunFrames(60); // the level's load and its start out of the way
        // A level its scene's limits refuse leaves the main scene alone, and its frame would measure nothing.
        if (runtime.GetWorld().ObjectCount() < static_cast<size_t>(opponents) * 10) {
            state.SkipWithError(("the level of " + std::to_string(opponents) +
                                 " opponents did not load (beyond the limits of a scene?)")
                                    .c_str());
            runtime.Shutdown();
            engine::StaticState::ResetAll();
            fs::remove_all(dir);
            return;
        }
        for (auto _ : state)
            runtime.Step();
        state.counters["objects"] = static_cast<double>(runtime.GetWorld().ObjectCount());
        if (!autoplay->Results().empty())
            state.SkipWithError("the level ended while it was measured");
        runtime.Shutdown();
    }
    engine::StaticState::ResetAll();
    fs::remove_all(dir);
    state.counters["opponents"] = opponents;
}

void BM_Encounters1500(benchmark::State& state) {
    MeasureEncounters(state, 1500);
}
void BM_Encounters100(benchmark::State& state) {
    MeasureEncounters(state, 100);
}
BENCHMARK(BM_Encounters1500)->Unit(benchmark::kMicrosecond)->Iterations(kFramesMeasured);
BENCHMARK(BM_Encounters100)->Unit(benchmark::kMicrosecond)->Iterations(kFramesMeasured);

} // namespace

BENCHMARK_MAIN();
