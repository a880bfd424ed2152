// A headless frame of a level of 2,000 opponents (about 98,000 objects, inside the limits of a scene) while
// the bot plays it, as --prove plays every level: the key opponent waits ahead of the hand, the other 1,999
// stand far beyond it, 3 units apart. Goal: at most 0.5 ms a frame, so that an encounter far from the hand
// costs nearly nothing. The level is written here, into a copy of the build's assets.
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

constexpr int kOpponents = 2000;
constexpr int kFramesMeasured = 300;

// The key opponent 60 units ahead, and the others beyond it from 80 units on, 3 units apart (as the level
// guide asks of hands) in rows of twenty, wider and longer than the ground.
std::string LevelText() {
    const char* kinds[] = {"OpponentRock", "OpponentPaper", "OpponentScissors", "OpponentIdle"};
    std::string out =
        R"({"objects":[{"prefab":"LevelKit","name":"LevelKit","overrides":[{"path":"PlayerHand",)"
        R"("component":"Player","fields":{"KeyOpponents":["boss"]}}]},)"
        R"({"prefab":"OpponentScissors","id":"boss","name":"boss","position":[0,0,60],)"
        R"("rotation":[0,180,0]})";
    for (int i = 0; i < kOpponents - 1; ++i) {
        const std::string id = "o" + std::to_string(i);
        out += R"(,{"prefab":")" + std::string(kinds[i % 4]) + R"(","id":")" + id + R"(","name":")" + id +
               R"(","position":[)" + std::to_string(-28.5 + 3.0 * (i % 20)) + ",0," +
               std::to_string(80.0 + 3.0 * (i / 20)) + R"(],"rotation":[0,180,0]})";
    }
    return out + "]}";
}

void BM_Encounters2000(benchmark::State& state) {
    app::RegisterAllTypesOrExit("bench_encounters");
    engine::Log::SetQuiet(true);
    const fs::path dir =
        fs::temp_directory_path() / ("formhand-bench-encounters-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(FORMHAND_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    const std::string level = LevelText();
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
        for (auto _ : state)
            runtime.Step();
        state.counters["objects"] = static_cast<double>(runtime.GetWorld().ObjectCount());
        if (!autoplay->Results().empty())
            state.SkipWithError("the level ended while it was measured");
        runtime.Shutdown();
    }
    engine::StaticState::ResetAll();
    fs::remove_all(dir);
    state.counters["opponents"] = kOpponents;
}
BENCHMARK(BM_Encounters2000)->Unit(benchmark::kMicrosecond)->Iterations(kFramesMeasured);

} // namespace

BENCHMARK_MAIN();
