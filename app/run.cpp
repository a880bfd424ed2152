#include "app/run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/registration.h"
#include "engine/diag/log.h"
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

    int exitCode = 0;
    if (!runtime.LoadMainScene()) {
        exitCode = 1;
    } else {
        if (options.frames) {
            runtime.RunFrames(*options.frames);
        } else if (options.seconds) {
            runtime.RunSeconds(*options.seconds);
        } else {
            std::cout << "formhand: running " << kDefaultHeadlessSeconds
                      << " seconds headless (use --seconds or --frames)" << std::endl;
            runtime.RunSeconds(kDefaultHeadlessSeconds);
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
