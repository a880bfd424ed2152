#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "app/autoplay.h"
#include "app/browser_loop.h"
#include "app/game_report.h"
#include "app/registration.h"
#include "app/validate.h"
#include "engine/diag/log.h"
#include "engine/fx/screen_effects.h"
#include "engine/gfx/render_subsystem.h"
#include "engine/gfx/text.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/storage/data_folder.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "framework/core/extensions/random_source.h"
#include "game/flow/game_manager.h"

namespace app {

namespace {

constexpr double kDefaultHeadlessSeconds = 10.0;

bool WriteReport(const engine::Runtime& runtime, const std::string& file) {
    std::ofstream f(file);
    if (!f) {
        engine::Log::Error("Cannot write the report file " + file);
        return false;
    }
    f << runtime.BuildReport().dump(2) << '\n';
    return static_cast<bool>(f);
}

// Plays in the window until it is closed: each frame steps by the real time that passed (at most 0.1 s),
// and waits out the rest of the frame when code asked for a frame rate. With `fixedSteps` (a recorded run)
// every frame steps the fixed frame delta instead, as a headless replay does, and frames are paced to it when
// code asked for no rate. While the window is minimised the runtime is paused and the loop only waits for it
// to come back, a frame at a time.
void PlayWindowed(engine::Runtime& runtime, bool fixedSteps) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!runtime.QuitRequested()) {
        const auto now = Clock::now();
        const float delta = std::min(0.1f, std::chrono::duration<float>(now - last).count());
        last = now;
        if (fixedSteps)
            runtime.Step();
        else
            runtime.Step(delta);
        int target = runtime.GetTime().targetFrameRate;
        if ((fixedSteps || runtime.Paused()) && target <= 0)
            target = static_cast<int>(std::lround(1.0 / runtime.Config().frameDelta));
        if (target > 0) {
            const auto due = now + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / target));
            if (due > Clock::now())
                std::this_thread::sleep_until(due);
        }
    }
}

// F5 loads the current level again from its file, in any run, so a designer sees an edited level at once.
class LevelReloadKey : public engine::Subsystem {
public:
    const char* Name() const override { return "level reload key"; }
    void LateFrame() override {
        if (engine::Input::GetKeyDown("F5"))
            formhand::GameManager::ReloadLevel();
    }
};

// Whether the run plays headless: asked for, or no display can be reached (said on standard output).
bool ChooseHeadless(const Options& options) {
    if (options.headless)
        return true;
#if defined(__EMSCRIPTEN__) // in the browser the page's canvas is the display
    return false;
#else
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string why;
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::cout << "formhand: no display found, playing headless" << std::endl;
        return true;
    }
    if (!engine::Window::DisplayAvailable(why)) {
        std::cout << "formhand: no display found (" << why << "), playing headless" << std::endl;
        return true;
    }
    return false;
#endif
}

engine::RuntimeConfig ConfigFor(const Options& options, const std::filesystem::path& dataDir, bool headless,
                                std::chrono::steady_clock::time_point started) {
    engine::RuntimeConfig config;
    config.assetsDir = FindAssets(options.assetsDir);
    config.dataDir = dataDir;
    config.headless = headless;
    config.offscreen = headless && !options.screenshotFile.empty(); // a headless run draws only for its shots
    config.mute = options.mute;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.nativeWidth = options.screenWidth;
    config.dpi = options.dpi;
    config.windowWidth = options.windowWidth;
    config.windowHeight = options.windowHeight;
    config.programStart = started;
    return config;
}

// The input script of a run, read before it starts: how long it lasts, and the length of the run it was
// recorded from (a recorded script).
struct ScriptTimes {
    double end = 0.0;
    std::optional<double> recordedRunEnd;
};

// Recording starts and the input script is read; a malformed script gives the exit code 2.
std::optional<int> StartInput(const Options& options, engine::InputSystem& input, ScriptTimes& times) {
    if (!options.recordFile.empty())
        input.StartRecording();
    if (!options.inputFile.empty()) {
        try {
            input.LoadScript(options.inputFile);
        } catch (const engine::DataError& e) {
            std::cerr << "formhand: " << e.what() << std::endl;
            return 2;
        }
        times.end = input.ScriptEnd();
        times.recordedRunEnd = input.ScriptRunEnd();
    }
    return std::nullopt;
}

#if defined(__EMSCRIPTEN__)
// What Play returns in the web build when the page plays on in the browser's frames after the call.
constexpr int kPlaysOnInTheBrowser = -1;
#endif

// Loads the main scene and plays for as long as the options say; the exit code of the play.
int Play(const Options& options, engine::Runtime& runtime, Autoplay* autoplay, bool headless,
         const ScriptTimes& script) {
    if (!runtime.LoadMainScene())
        return 1;
    if (options.level && *options.level >= runtime.GetScenes().SceneCountInBuild() - 1) {
        std::cerr << "formhand: --level " << *options.level << ": the build holds level scenes 0 to "
                  << runtime.GetScenes().SceneCountInBuild() - 2 << std::endl;
        return 2;
    }
    if (options.level)
        formhand::GameManager::PlayFromScene(*options.level);
    if (autoplay && !options.levels && headless)
        autoplay->SetLevels(formhand::GameManager::LevelCount());
    if (options.frames) {
        runtime.RunFrames(*options.frames);
    } else if (options.seconds) {
        runtime.RunSeconds(*options.seconds);
    } else if (autoplay && headless) {
        while (!runtime.QuitRequested())
            runtime.Step();
    } else if (!headless) {
#if defined(__EMSCRIPTEN__)
        return kPlaysOnInTheBrowser;
#else
        PlayWindowed(runtime, !options.recordFile.empty());
#endif
    } else if (script.recordedRunEnd) {
        // A recorded run lasts as long as the run it came from.
        runtime.RunSeconds(*script.recordedRunEnd);
    } else {
        // Long enough for the whole input script, and a second after its last event.
        const double seconds = std::max(kDefaultHeadlessSeconds, script.end + 1.0);
        std::cout << "formhand: running " << seconds << " seconds headless (use --seconds or --frames)"
                  << std::endl;
        runtime.RunSeconds(seconds);
    }
    return 0;
}

// A screenshot asked for without a time, or at a time the run never reached, shows the last frame. False
// when a shot could not be written.
bool FinishScreenshots(const Options& options, engine::Runtime& runtime,
                       engine::gfx::RenderSubsystem& render) {
    if (options.screenshotTimes.empty())
        render.CaptureNow(options.screenshotFile);
    if (const size_t pending = render.ScreenshotsPending(); pending > 0) {
        engine::Log::Warning(std::to_string(pending) + " screenshot(s) asked for after the run's end at " +
                             std::to_string(runtime.GetTime().unscaledTime) + " s show its last frame");
        render.CapturePendingNow();
    }
    return render.ScreenshotsFailed() == 0;
}

// The recorded input, the report and the trace, written however the run ended (its length, the window
// closed, the display lost, a failed screenshot). False when one could not be written.
bool WriteRunFiles(const Options& options, engine::Runtime& runtime, const engine::InputSystem& input) {
    bool written = true;
    if (!options.recordFile.empty()) {
        std::string error;
        if (!engine::WriteInputScript(options.recordFile, input.Recorded(), runtime.GetTime().unscaledTime,
                                      error)) {
            engine::Log::Error(error);
            written = false;
        }
    }
    if (!options.reportFile.empty() && !WriteReport(runtime, options.reportFile))
        written = false;
    if (!options.traceFile.empty() && !runtime.GetTrace().WriteFile(options.traceFile))
        written = false;
    return written;
}

// Plays one run on the data folder `dataDir` (already locked); the exit code.
int PlayRun(const Options& options, const std::filesystem::path& dataDir, bool headless,
            std::chrono::steady_clock::time_point started) {
    // Stored settings that cannot be read stop the run before it plays: playing on would replace the progress
    // they hold with a fresh start.
    std::unique_ptr<engine::Runtime> ownRuntime;
    try {
        ownRuntime =
            std::make_unique<engine::StandardRuntime>(ConfigFor(options, dataDir, headless, started));
    } catch (const engine::DataError& e) {
        std::cerr << "formhand: " << e.what() << std::endl;
        return 1;
    }
    engine::Runtime& runtime = *ownRuntime;
    TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
    // On the heap with the runtime: the browser's loop keeps both past the end of this call.
    auto ownGameReport = std::make_unique<GameReport>(runtime, !options.reportFile.empty());
    GameReport& gameReport = *ownGameReport;
    runtime.GetTrace().SetEnabled(!options.traceFile.empty());
    runtime.SetRecordFrameCosts(!options.reportFile.empty());
    runtime.SetKeepHistory(!options.reportFile.empty());
    auto* render = runtime.GetSubsystem<engine::gfx::RenderSubsystem>();
    if (!headless && runtime.Config().headless) {
        std::cout << "formhand: the window could not be opened, playing headless" << std::endl;
        headless = true;
    }
    if (!options.screenshotFile.empty()) {
        if (render)
            render->ScheduleScreenshots(options.screenshotFile, options.screenshotTimes);
        else
            engine::Log::Error("No screenshots: nothing could be drawn");
    }

    // The input script plays from the start of the run; a malformed one ends the run before it starts.
    ScriptTimes script;
    auto* input = runtime.GetSubsystem<engine::InputSystem>();
    if (const auto failed = StartInput(options, *input, script))
        return *failed;

    // The bot plays until its number of level results; headless without a number, once through the build.
    runtime.AddSubsystem(std::make_unique<LevelReloadKey>());
    Autoplay* autoplay = nullptr;
    if (!options.autoplay.empty())
        autoplay = runtime.AddSubsystem(std::make_unique<Autoplay>(
            runtime, options.autoplay == "lose" ? AutoplayMode::Lose : AutoplayMode::Win,
            options.levels.value_or(0)));

    engine::ScreenEffects::SetEnabled(options.screenEffects.value_or(!headless && options.autoplay.empty()));
    int exitCode = Play(options, runtime, autoplay, headless, script);
#if defined(__EMSCRIPTEN__) // only the web build has the browser's loop
    if (exitCode == kPlaysOnInTheBrowser) {
        PlayInBrowser(std::move(ownRuntime), std::move(ownGameReport));
        return 0;
    }
#endif
    // A display that went away ends the run as it stands: nothing more is drawn, everything else is written.
    const bool displayLost = render && render->DisplayLost();
    if (render && !displayLost && !options.screenshotFile.empty() &&
        !FinishScreenshots(options, runtime, *render) && exitCode == 0)
        exitCode = 1;
    if (autoplay && autoplay->TimedOut() && exitCode == 0)
        exitCode = 1;
    gameReport.CaptureGameState();
    runtime.Shutdown();
    if (!WriteRunFiles(options, runtime, *input) && exitCode == 0)
        exitCode = 1;
    if (displayLost) {
        std::cerr << "formhand: the display was lost, the run ended at " << runtime.GetTime().unscaledTime
                  << " s" << std::endl;
        exitCode = kDisplayLostExitCode;
    }
    // The last save, at shutdown, holds the whole run: when it failed the run's progress is lost, whatever
    // else went right, and this is the last thing the run says.
    if (const std::string& lost = runtime.GetSettings().SaveError(); !lost.empty()) {
        std::cerr << "formhand: the progress of this run could not be saved: " << lost << std::endl;
        exitCode = kProgressLostExitCode;
    }
    return exitCode;
}

// --bake-font: the faces are baked from their font files, never read from a baked file.
int BakeFontFile(const Options& options) {
    const engine::gfx::FontFaces faces = engine::gfx::FindFontFaces(FindAssets(options.assetsDir));
    engine::gfx::Font font;
    std::string error;
    if (!font.Load(faces.regular, faces.bold, error)) {
        std::cerr << "formhand: --bake-font: " << error << std::endl;
        return 1;
    }
    const std::vector<uint8_t> bytes = font.Baked();
    try {
        // Through a temporary file, so that a write that fails keeps the baked file there was.
        engine::WriteFileAtomically(options.bakeFontFile, std::string(bytes.begin(), bytes.end()));
    } catch (const engine::WriteError& e) {
        std::cerr << "formhand: --bake-font: " << e.what() << std::endl;
        return 1;
    }
    std::cout << "formhand: baked " << faces.regular.filename().string() << " and "
              << faces.bold.filename().string() << " into " << options.bakeFontFile << std::endl;
    return 0;
}

} // namespace

int RunCommandLine(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "formhand: " << parsed.error << "\n\n" << Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << Usage();
        return 0;
    }
    return Run(parsed.options, started);
}

int Run(const Options& options, std::chrono::steady_clock::time_point started) {
    if (!options.bakeFontFile.empty())
        return BakeFontFile(options);
    if (options.validate)
        return RunValidate(options);
    if (options.verbose)
        engine::Log::SetPrintLevel(engine::LogLevel::Debug);
    // Progress that could not be kept would be lost at the end of the run: refuse before playing.
    if (std::error_code ec; !options.dataDir.empty() && std::filesystem::exists(options.dataDir, ec) &&
                            !std::filesystem::is_directory(options.dataDir, ec)) {
        std::cerr << "formhand: --data-dir " << options.dataDir << ": not a folder, so nothing could be saved"
                  << std::endl;
        return 1;
    }
    // A registration mistake is a bug of the program: one line naming the classes, then exit code 1.
    if (!RegisterOrReport("formhand", std::cerr))
        return 1;
    // The game's chance (the strength of each bomb) comes from one seeded source, so that a run played again
    // from its recorded input, or by the autoplay, scatters the same pieces the same way.
    TovrinTools::Core::Extensions::RandomSource::Seed(options.seed);
    const bool headless = ChooseHeadless(options);

    // One run at a time on a data folder, from before the stored progress is read to after it is saved.
    std::filesystem::path dataDir = options.dataDir;
    std::optional<engine::DataFolderLock> dataLock;
    try {
        if (dataDir.empty())
            dataDir = engine::DefaultDataDirectory();
        dataLock.emplace(dataDir);
    } catch (const std::exception& e) {
        std::cerr << "formhand: " << e.what() << std::endl;
        return 1;
    }
    if (!dataLock->Held())
        engine::Log::Warning("The data folder is not locked: " + dataLock->Problem());
    return PlayRun(options, dataDir, headless, started);
}

} // namespace app
