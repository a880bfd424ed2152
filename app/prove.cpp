#include "app/prove.h"

#include <memory>

#include "app/autoplay.h"
#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "game/flow/game_manager.h"

namespace app {

namespace {

struct Play {
    bool started = false;
    std::string result; // "won", "lost", or empty
    bool timedOut = false;
    size_t errors = 0; // error lines logged besides the autoplay's timeout
};

// One headless play of level scene `scene`, until the autoplay has one result or gives up.
Play PlayLevel(const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir, int scene,
               AutoplayMode mode) {
    engine::StaticState::ResetAll();
    engine::StandardRuntime runtime(QuietHeadlessConfig(assetsDir, dataDir));
    TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
    Autoplay* autoplay = runtime.AddSubsystem(std::make_unique<Autoplay>(runtime, mode, 1));
    Play play;
    if (runtime.LoadMainScene()) {
        play.started = true;
        formhand::GameManager::PlayFromScene(scene);
        while (!runtime.QuitRequested())
            runtime.Step();
        if (!autoplay->Results().empty())
            play.result = autoplay->Results().front();
        play.timedOut = autoplay->TimedOut();
    }
    play.errors = engine::Log::Count(engine::LogLevel::Error) - (play.timedOut ? 1 : 0);
    runtime.Shutdown();
    return play;
}

// What went wrong with a play that was meant to end in `wanted` ("won" or "lost"); empty when nothing did.
std::string Problem(const Play& play, const std::string& wanted) {
    const std::string verb = wanted == "won" ? "win" : "lose";
    if (!play.started)
        return "the main scene did not load, so the level could not be played to a " +
               std::string(wanted == "won" ? "win" : "loss");
    if (play.timedOut)
        return "the autoplay could not " + verb + " it within " +
               std::to_string(static_cast<int>(Autoplay::kLevelTimeoutSeconds)) + " s";
    if (play.result != wanted)
        return "the autoplay " + play.result + " it while playing to " + verb;
    if (play.errors > 0)
        return std::to_string(play.errors) + " error line(s) in the log while playing it to " +
               std::string(wanted == "won" ? "a win" : "a loss");
    return "";
}

} // namespace

engine::RuntimeConfig QuietHeadlessConfig(const std::filesystem::path& assetsDir,
                                          const std::filesystem::path& dataDir) {
    engine::RuntimeConfig config;
    config.assetsDir = assetsDir;
    config.dataDir = dataDir;
    config.headless = true;
    config.mute = true;
    return config;
}

std::vector<std::string> ProveLevels(const std::filesystem::path& assetsDir,
                                     const std::filesystem::path& dataDir) {
    std::vector<std::string> problems;
    std::vector<std::string> scenes;
    {
        engine::StaticState::ResetAll();
        engine::StandardRuntime runtime(QuietHeadlessConfig(assetsDir, dataDir / "build"));
        runtime.GetScenes().ReadBuildList();
        scenes = runtime.GetScenes().BuildScenes();
        runtime.Shutdown();
    }
    // The bot's own lines ("Autoplay: level 1 (scene 0) won") would drown the problems.
    engine::Log::SetQuiet(true);
    for (size_t i = 1; i < scenes.size(); ++i) {
        const int scene = static_cast<int>(i) - 1;
        const std::string file = (assetsDir / "scenes" / (scenes[i] + ".json")).string();
        for (const auto& [mode, wanted] : {std::pair{AutoplayMode::Win, std::string("won")},
                                           std::pair{AutoplayMode::Lose, std::string("lost")}}) {
            const auto data = dataDir / (scenes[i] + "_" + wanted);
            const std::string problem = Problem(PlayLevel(assetsDir, data, scene, mode), wanted);
            if (!problem.empty())
                problems.push_back(file + ": " + problem);
        }
    }
    engine::Log::SetQuiet(false);
    engine::StaticState::ResetAll();
    return problems;
}

} // namespace app
