// The bot through levels headless, as the program runs it: the game time played against the program's CPU
// time (goal: at least 1,000 times faster than real time) and the peak resident memory of the program (goal:
// under 128 MB). The speed is the game's own: by CPU time, which other programs on a busy machine do not
// stretch as they do the wall clock, and of a run without a report, since a report measures every frame
// (the CPU clock read thrice, the hand's place on the screen) at a cost of its own. The run with a report
// beside it gives the game time and the memory, and its speeds by CPU time and by the wall clock are shown
// too. The build's levels are played when each names key opponents to beat; until then the fixture duels
// stand in. Each runs three times and the fastest counts: noise only ever slows a run down.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "bench/clocks.h"

namespace {

std::filesystem::path ProgramDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

bool Winnable(const std::filesystem::path& assets) {
    std::ifstream build(assets / "build.json");
    if (!build)
        return false;
    const auto scenes = nlohmann::json::parse(build)["scenes"];
    for (size_t i = 1; i < scenes.size(); ++i) {
        std::ifstream f(assets / "scenes" / (scenes[i].get<std::string>() + ".json"));
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (text.find("KeyOpponents") == std::string::npos)
            return false;
    }
    return scenes.size() > 1;
}

void BM_AutoplayThroughTheLevels(benchmark::State& state) {
    const std::filesystem::path source = FORMHAND_SOURCE_DIR;
    const std::filesystem::path assets =
        Winnable(source / "assets") ? source / "assets" : source / "tests/fixtures/duels";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("formhand-bench-autoplay-" + std::to_string(getpid()));
    const int levels = static_cast<int>(state.range(0));
    double speed = 0.0, reportedSpeed = 0.0, wallSpeed = 0.0, peakMb = 0.0, simulated = 0.0;
    const auto play = [&](const std::string& extra) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        const std::string cmd = (ProgramDir() / "formhand").string() + " --headless --autoplay --levels " +
                                std::to_string(levels) + " --assets " + assets.string() + " --data-dir " +
                                data.string() + extra + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            return true;
        state.SkipWithError(("the run failed: " + cmd).c_str());
        return false;
    };
    for (auto _ : state) {
        // With a report: the game time played, the memory and the speeds the report gives.
        if (!play(" --report " + (data / "r.json").string()))
            break;
        std::ifstream f(data / "r.json");
        const auto autoplay = nlohmann::json::parse(f)["autoplay"];
        if (!autoplay["cpu_speed_factor"].is_number()) {
            state.SkipWithError("the report gives no speed by CPU time");
            break;
        }
        reportedSpeed = std::max(reportedSpeed, autoplay["cpu_speed_factor"].get<double>());
        wallSpeed = std::max(wallSpeed, autoplay["speed_factor"].get<double>());
        peakMb = std::max(peakMb, autoplay["peak_rss_kb"].get<double>() / 1024.0);
        simulated = autoplay["simulated_seconds"].get<double>();
        // The same play without a report, whose measures of every frame it then does not pay: the same game
        // time (a headless run plays frame for frame alike), over the whole program's CPU time.
        const double cpu = bench::ChildrenCpuSeconds();
        if (!play(""))
            break;
        speed = std::max(speed, simulated / (bench::ChildrenCpuSeconds() - cpu));
    }
    std::filesystem::remove_all(data);
    state.counters["cpu_speed_factor"] = speed;
    state.counters["reported_cpu_speed_factor"] = reportedSpeed;
    state.counters["wall_speed_factor"] = wallSpeed;
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["simulated_s"] = simulated;
    state.SetLabel(assets.filename().string() +
                   (speed >= 1000.0 && peakMb < 128.0 ? ", goals met" : ", GOALS MISSED"));
}
BENCHMARK(BM_AutoplayThroughTheLevels)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
