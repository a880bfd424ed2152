#include "app/run.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/registration.h"
#include "engine/diag/log.h"
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"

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

std::filesystem::path FindAssets(const std::string& given) {
    if (!given.empty())
        return given;
    if (std::ifstream("assets/build.json"))
        return "assets";
    return std::filesystem::path(FORMHAND_SOURCE_DIR) / "assets";
}

} // namespace

int Run(const Options& options) {
    if (options.verbose)
        engine::Log::SetPrintLevel(engine::LogLevel::Debug);
    RegisterAllTypes();

    bool headless = options.headless;
    if (!headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
            std::cout << "formhand: no display found, playing headless" << std::endl;
        else
            std::cout << "formhand: this build has no window yet, playing headless" << std::endl;
        headless = true;
    }

    engine::RuntimeConfig config;
    config.assetsDir = FindAssets(options.assetsDir);
    config.dataDir = options.dataDir;
    config.headless = headless;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.nativeWidth = options.screenWidth;
    config.dpi = options.dpi;

    engine::Runtime runtime(config);
    TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
    runtime.GetTrace().SetEnabled(!options.traceFile.empty());

    // The input script plays from the start of the run; a malformed one ends the run before it starts.
    double scriptEnd = 0.0;
    if (!options.inputFile.empty()) {
        auto* input = runtime.GetSubsystem<engine::InputSystem>();
        try {
            input->LoadScript(options.inputFile);
        } catch (const engine::DataError& e) {
            std::cerr << "formhand: " << e.what() << std::endl;
            return 2;
        }
        scriptEnd = input->ScriptEnd();
    }

    int exitCode = 0;
    if (!runtime.LoadMainScene()) {
        exitCode = 1;
    } else {
        if (options.frames) {
            runtime.RunFrames(*options.frames);
        } else if (options.seconds) {
            runtime.RunSeconds(*options.seconds);
        } else {
            // Long enough for the whole input script, and a second after its last event.
            const double seconds = std::max(kDefaultHeadlessSeconds, scriptEnd + 1.0);
            std::cout << "formhand: running " << seconds << " seconds headless (use --seconds or --frames)"
                      << std::endl;
            runtime.RunSeconds(seconds);
        }
    }
    runtime.Shutdown();
    if (!options.reportFile.empty() && !WriteReport(runtime, options.reportFile) && exitCode == 0)
        exitCode = 1;
    if (!options.traceFile.empty() && !runtime.GetTrace().WriteFile(options.traceFile) && exitCode == 0)
        exitCode = 1;
    return exitCode;
}

} // namespace app
