// What drawing the game costs in a window, in the software OpenGL of this machine: the program plays each
// level of the build on its own in a window of a virtual display (Xvfb, started here) for a few seconds, and
// its report gives the median and 99th percentile of the wall-clock time of a frame, drawing and showing
// included.
// At 540x960 the levels are played three times and the fastest run counts (a busy machine only ever slows
// a run down); at 1080x1920 once. The figures of a run are the median of its levels' medians and the worst
// of their 99th percentiles, each the fastest of the runs. The first level's report also gives the time to
// the first frame drawn. At each size the largest level (the most objects in its scene file) is then played
// three times more on its own, the fastest run counting, and three times at full size (the stored setting
// fixing the 3D scale at 1, where otherwise the program lowers it on a slow machine), then three times at
// full size drawn on one core (the CPU time of all the drawing, see OneCoreFrameMs), and an empty frame (a
// clear and a swap, nothing drawn) is timed in a window of the same size in the same run: each figure also
// per megapixel of the window, so that what drawing the game costs stands beside what merely showing a frame
// costs.
//
// FORMHAND_LOOK_BASELINE names a folder holding another build of the program (`formhand`) and its assets
// (`assets/`): the same levels are then played with it in the same run, and its figures are reported beside
// as `baseline_*`, so that a new look is held against the one before it on the same machine at the same time.
// FORMHAND_LOOK_MEMORY=1 also plays the whole build in a window once with each program, for the peak resident
// memory of a windowed run through every level (several minutes: it plays in real time).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/window.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSecondsPerLevel = 5.0;
constexpr int kEmptyFrames = 120;

fs::path ProgramDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A virtual display of its own for as long as the benchmarks run.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (FILE* devnull = std::fopen("/dev/null", "w")) {
                dup2(fileno(devnull), 1);
                dup2(fileno(devnull), 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2200x2000x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            _name = ":" + number;
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return _name; }

private:
    pid_t _pid = -1;
    std::string _name;
};

VirtualDisplay& Display() {
    static VirtualDisplay display;
    return display;
}

struct Look {
    fs::path program;
    fs::path assets;
};

std::vector<Look> Looks() {
    const fs::path source = FORMHAND_SOURCE_DIR;
    std::vector<Look> looks{{ProgramDir() / "formhand", source / "assets"}};
    if (const char* baseline = std::getenv("FORMHAND_LOOK_BASELINE"); baseline && *baseline)
        looks.push_back({fs::path(baseline) / "formhand", fs::path(baseline) / "assets"});
    return looks;
}

int LevelScenes(const fs::path& assets) {
    std::ifstream build(assets / "build.json");
    if (!build)
        return 0;
    return static_cast<int>(nlohmann::json::parse(build)["scenes"].size()) - 1; // the main scene first
}

// The level scene (counted from 0) whose file lists the most objects.
int LargestLevel(const fs::path& assets) {
    std::ifstream build(assets / "build.json");
    const auto doc = nlohmann::json::parse(build, nullptr, false);
    if (!doc.is_object() || !doc.contains("scenes"))
        return 0;
    int largest = 0;
    size_t most = 0;
    for (size_t i = 1; i < doc["scenes"].size(); ++i) { // the main scene first
        std::ifstream file(assets / "scenes" / (doc["scenes"][i].get<std::string>() + ".json"));
        const auto scene = nlohmann::json::parse(file, nullptr, false);
        const size_t objects = scene.is_object() && scene.contains("objects") ? scene["objects"].size() : 0;
        if (objects > most) {
            most = objects;
            largest = static_cast<int>(i) - 1;
        }
    }
    return largest;
}

// Plays the program in a window with these options (and these stored settings, when given); its report, or
// nothing when the run failed.
std::optional<nlohmann::json> PlayWindowed(const Look& look, const std::string& options,
                                           const std::string& settings = {}, const std::string& env = {}) {
    const fs::path data = fs::temp_directory_path() / ("formhand-bench-look-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    if (!settings.empty())
        std::ofstream(data / "settings.json") << settings;
    const std::string cmd = "DISPLAY=" + Display().Name() + " " + env + " " + look.program.string() +
                            " --assets " + look.assets.string() + " --data-dir " + data.string() +
                            " --mute " + options + " --report " + (data / "r.json").string() + " >" +
                            (data / "log").string() + " 2>&1";
    std::optional<nlohmann::json> report;
    const int status = std::system(cmd.c_str());
    if (status != 0) {
        std::ifstream log(data / "log");
        std::fprintf(
            stderr, "bench_look: %s ended with %d:\n%s\n", cmd.c_str(), status,
            std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()).c_str());
    } else {
        std::ifstream f(data / "r.json");
        report = nlohmann::json::parse(f, nullptr, false);
        if (report->is_discarded())
            report.reset();
    }
    fs::remove_all(data);
    return report;
}

// The CPU time of the largest level's median frame at full size with the rasteriser drawing on the
// program's own thread (no threads of its own): all the work of drawing a frame, which other programs on a
// busy machine barely change, and what a frame would cost a single core.
std::optional<double> OneCoreFrameMs(const Look& look, const std::string& size, int scene) {
    const auto report = PlayWindowed(look,
                                     "--window " + size + " --autoplay --levels 1 --level " +
                                         std::to_string(scene) + " --frames 150",
                                     R"({"float": {"renderScale": 1}})", "LP_NUM_THREADS=0");
    if (!report || !report->contains("frame_ms") || !(*report)["frame_ms"].contains("cpu"))
        return std::nullopt;
    return (*report)["frame_ms"]["cpu"]["total"]["median"].get<double>();
}

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
    double firstFrame = 0.0;
    int largest = 0; // the level scene with the most objects in its file
};

// At full size the stored setting fixes the 3D scene's scale at 1; otherwise the program picks it from its
// frame times, as it does for a player.
std::optional<nlohmann::json> PlayLevel(const Look& look, const std::string& size, int scene,
                                        bool fullSize = false) {
    return PlayWindowed(look,
                        "--window " + size + " --autoplay --levels 1 --level " + std::to_string(scene) +
                            " --seconds " + std::to_string(kSecondsPerLevel),
                        fullSize ? R"({"float": {"renderScale": 1}})" : "");
}

// Wall-clock time, drawing and showing waited for; a build before the report gave CPU time beside it had
// only these figures, directly under "frame_ms".
const nlohmann::json& FrameTotals(const nlohmann::json& report) {
    const auto& times = report["frame_ms"];
    return times.contains("wall") ? times["wall"]["total"] : times["total"];
}

// The median time of an empty frame, a clear and a swap, in a window of this size on the benchmark's display.
std::optional<double> EmptyFrameMs(int width, int height) {
    setenv("DISPLAY", Display().Name().c_str(), 1);
    engine::Window window;
    engine::WindowConfig config;
    config.width = width;
    config.height = height;
    std::string error;
    if (!window.Open(config, error)) {
        std::fprintf(stderr, "bench_look: no window for the empty frame: %s\n", error.c_str());
        return std::nullopt;
    }
    std::vector<double> ms;
    for (int f = 0; f < kEmptyFrames + 10; ++f) {
        const auto start = std::chrono::steady_clock::now();
        window.PumpEvents([](const engine::InputEvent&) {});
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.Swap();
        if (f >= 10) // the first frames set the window up
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    window.Close();
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// One run through every level at this window size; nothing when a level's run failed.
std::optional<Figures> RunThroughLevels(const Look& look, const std::string& size) {
    std::vector<double> medians;
    Figures f;
    const int scenes = LevelScenes(look.assets);
    f.largest = LargestLevel(look.assets);
    for (int scene = 0; scene < scenes; ++scene) {
        const auto report = PlayLevel(look, size, scene);
        if (!report || !report->contains("frame_ms"))
            return std::nullopt;
        const auto& total = FrameTotals(*report);
        medians.push_back(total["median"].get<double>());
        f.p99 = std::max(f.p99, total["p99"].get<double>());
        if (scene == 0)
            f.firstFrame = report->value("startup_ms", 0.0);
    }
    if (medians.empty())
        return std::nullopt;
    std::sort(medians.begin(), medians.end());
    f.median = medians[medians.size() / 2];
    return f;
}

void BM_LookFrame(benchmark::State& state) {
    const bool small = state.range(0) == 540;
    const std::string size = small ? "540x960" : "1080x1920";
    const int runs = small ? 3 : 1;
    if (Display().Name().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const std::vector<Look> looks = Looks();
    std::vector<std::optional<Figures>> best(looks.size());
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run)
            for (size_t l = 0; l < looks.size(); ++l) { // the looks take turns, so both see the same machine
                const std::optional<Figures> f = RunThroughLevels(looks[l], size);
                if (!f) {
                    state.SkipWithError(("a windowed run failed: " + looks[l].program.string()).c_str());
                    return;
                }
                // Each figure its fastest run's.
                best[l] = best[l]
                              ? Figures{std::min(best[l]->median, f->median), std::min(best[l]->p99, f->p99),
                                        std::min(best[l]->firstFrame, f->firstFrame), f->largest}
                              : *f;
            }
    }
    state.counters["median_ms"] = best[0]->median;
    state.counters["p99_ms"] = best[0]->p99;
    state.counters["first_frame_ms"] = best[0]->firstFrame;
    if (looks.size() > 1) {
        state.counters["baseline_median_ms"] = best[1]->median;
        state.counters["baseline_p99_ms"] = best[1]->p99;
        state.counters["baseline_first_frame_ms"] = best[1]->firstFrame;
    }
    // The largest level on its own, three times with the scale the program picks and three times at full
    // size, the looks taking turns; the empty frame after.
    const int width = small ? 540 : 1080, height = small ? 960 : 1920;
    const double megapixels = width * height / 1e6;
    std::vector<std::optional<Figures>> largest(looks.size()), full(looks.size());
    double scale = 1.0; // the 3D scale the program had come to at the end of its fastest automatic run
    for (bool fullSize : {false, true})
        for (int run = 0; run < 3; ++run)
            for (size_t l = 0; l < looks.size(); ++l) {
                const auto report = PlayLevel(looks[l], size, best[l]->largest, fullSize);
                if (!report || !report->contains("frame_ms")) {
                    state.SkipWithError(("a windowed run failed: " + looks[l].program.string()).c_str());
                    return;
                }
                const auto& total = FrameTotals(*report);
                const Figures f{total["median"].get<double>(), total["p99"].get<double>(), 0.0,
                                best[l]->largest};
                auto& kept = (fullSize ? full : largest)[l];
                if (l == 0 && !fullSize && (!kept || f.median < kept->median))
                    scale = (*report)["render"].value("scene_scale", 1.0);
                kept = kept ? Figures{std::min(kept->median, f.median), std::min(kept->p99, f.p99), 0.0,
                                      f.largest}
                            : f;
            }
    std::vector<std::optional<double>> oneCore(looks.size());
    for (int run = 0; run < 3; ++run)
        for (size_t l = 0; l < looks.size(); ++l)
            if (const auto ms = OneCoreFrameMs(looks[l], size, best[l]->largest))
                oneCore[l] = oneCore[l] ? std::min(*oneCore[l], *ms) : *ms;
    if (oneCore[0])
        state.counters["largest_one_core_ms"] = *oneCore[0];
    if (looks.size() > 1 && oneCore[1])
        state.counters["baseline_largest_one_core_ms"] = *oneCore[1];
    const std::optional<double> empty = EmptyFrameMs(width, height);
    state.counters["largest_level"] = largest[0]->largest;
    state.counters["largest_median_ms"] = largest[0]->median;
    state.counters["largest_p99_ms"] = largest[0]->p99;
    state.counters["largest_median_ms_per_mpx"] = largest[0]->median / megapixels;
    state.counters["largest_scene_scale"] = scale;
    state.counters["largest_full_median_ms"] = full[0]->median;
    state.counters["largest_full_p99_ms"] = full[0]->p99;
    state.counters["largest_full_median_ms_per_mpx"] = full[0]->median / megapixels;
    if (looks.size() > 1) {
        state.counters["baseline_largest_median_ms"] = largest[1]->median;
        state.counters["baseline_largest_p99_ms"] = largest[1]->p99;
        state.counters["baseline_largest_median_ms_per_mpx"] = largest[1]->median / megapixels;
        state.counters["baseline_largest_full_median_ms"] = full[1]->median;
        state.counters["baseline_largest_full_p99_ms"] = full[1]->p99;
    }
    if (empty) {
        state.counters["empty_frame_ms"] = *empty;
        state.counters["empty_frame_ms_per_mpx"] = *empty / megapixels;
    }
    state.SetLabel(size);
}
BENCHMARK(BM_LookFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kSecond)->Iterations(1);

// The peak resident memory of a windowed run through every level, with each program.
void BM_LookWindowedMemory(benchmark::State& state) {
    const char* wanted = std::getenv("FORMHAND_LOOK_MEMORY");
    if (!wanted || std::string(wanted) != "1") {
        state.SkipWithError("set FORMHAND_LOOK_MEMORY=1 to measure (it plays every level in real time)");
        return;
    }
    const std::vector<Look> looks = Looks();
    std::vector<double> peakMb(looks.size(), 0.0);
    for (auto _ : state)
        for (size_t l = 0; l < looks.size(); ++l) {
            const auto report = PlayWindowed(looks[l], "--window 540x960 --autoplay --levels " +
                                                           std::to_string(LevelScenes(looks[l].assets)));
            if (!report || !report->contains("autoplay")) {
                state.SkipWithError(("a windowed run failed: " + looks[l].program.string()).c_str());
                return;
            }
            peakMb[l] = (*report)["autoplay"]["peak_rss_kb"].get<double>() / 1024.0;
        }
    state.counters["peak_rss_mb"] = peakMb[0];
    if (looks.size() > 1)
        state.counters["baseline_peak_rss_mb"] = peakMb[1];
}
BENCHMARK(BM_LookWindowedMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
