// Data files of 16 MiB, the limit of a file, in every shape the limits allow: one object of a million keys,
// one key or one string of the whole size, a list of millions of entries, lists nested to the limit over and
// over. Each is handed to the program as a level scene (--validate), as an input script (--input) and as the
// stored settings (read at the start, and again for --report). Goal: the program parses it and refuses or
// loads it within 2 s of its CPU time each (the wall clock's figure beside it). The program runs twice and
// the faster run counts: a busy machine only ever slows a run down.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

#include "bench/clocks.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBytes = (16u << 20) - 4096; // room for what the reader around the shape adds

// `unit(i)` joined by commas between `open` and `close`, up to `bytes` in all.
std::string Fill(const std::string& open, const std::function<std::string(size_t)>& unit,
                 const std::string& close, size_t bytes = kBytes) {
    std::string out = open;
    for (size_t i = 0;; ++i) {
        const std::string next = (i ? "," : "") + unit(i);
        if (out.size() + next.size() + close.size() > bytes)
            break;
        out += next;
    }
    return out + close;
}

struct Shape {
    const char* name;
    std::string (*value)(); // a JSON value of about kBytes
};

const Shape kShapes[] = {
    {"keys",
     [] {
         return Fill(
             "{", [](size_t i) { return "\"k" + std::to_string(i) + "\":0"; }, "}");
     }},
    {"same_key",
     [] {
         return Fill(
             "{", [](size_t) { return std::string("\"k\":0"); }, "}");
     }},
    {"long_key", [] { return "{\"" + std::string(kBytes - 8, 'k') + "\":0}"; }},
    {"long_string", [] { return "\"" + std::string(kBytes - 2, 's') + "\""; }},
    {"escapes",
     [] {
         return Fill(
             "\"", [](size_t) { return std::string("\\u00e9\\n"); }, "\"");
     }},
    {"list",
     [] {
         return Fill(
             "[", [](size_t) { return std::string("0"); }, "]");
     }},
    {"numbers",
     [] {
         return Fill(
             "[", [](size_t) { return std::string("-1.7976931348623157e308"); }, "]");
     }},
    {"objects",
     [] {
         return Fill(
             "[", [](size_t) { return std::string("{}"); }, "]");
     }},
    {"events",
     [] {
         return Fill(
             "[", [](size_t) { return std::string(R"({"time":0,"event":"key_down","key":"A"})"); }, "]");
     }},
    {"nesting",
     [] {
         return Fill(
             "[", [](size_t) { return std::string(250, '[') + std::string(250, ']'); }, "]");
     }},
};

// How each reader gets the value: where a scene, a script and the settings hold data.
std::string SceneText(const std::string& value) {
    if (value[0] == '{')
        return R"({"objects":[],"k":)" + value + "}";
    if (value[0] == '[')
        return R"({"objects":)" + value + "}";
    return R"({"objects":[{"name":)" + value + "}]}";
}
std::string ScriptText(const std::string& value) {
    if (value[0] == '[')
        return value;
    return R"([{"time":0,"event":"key_down","key":)" + value + "}]";
}
std::string SettingsText(const std::string& value) {
    if (value[0] == '{')
        return R"({"int":)" + value + R"(,"float":{},"string":{}})";
    return R"({"int":{},"float":{},"string":{"s":)" + value + "}}";
}

fs::path ProgramDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The program's seconds of a run: of CPU time, which a busy machine does not stretch, and on the wall clock.
struct RunTimes {
    double cpu = 1e9;
    double wall = 1e9;
};

// The faster of two runs of the program with `args` (each after `prepare`), by each clock; nullopt when it
// crashed.
std::optional<RunTimes> Run(const std::string& args, const std::function<void()>& prepare) {
    RunTimes best;
    for (int i = 0; i < 2; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::ChildrenCpuSeconds();
        const int status =
            std::system(((ProgramDir() / "formhand").string() + " " + args + " >/dev/null 2>&1").c_str());
        best.cpu = std::min(best.cpu, bench::ChildrenCpuSeconds() - cpu);
        best.wall = std::min(best.wall,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Exit codes 0 (loaded), 1 (refused by --validate) and 2 (a refused input script) are answers.
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 2)
            return std::nullopt;
    }
    return best;
}

void BM_DataShape(benchmark::State& state, const Shape& shape, const std::string& reader) {
    const fs::path source = FORMHAND_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("formhand-bench-shapes-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string value = shape.value();
    std::string args;
    if (reader == "scene") {
        // A copy of the build's assets whose first level is the shape.
        fs::copy(source / "assets", dir / "assets", fs::copy_options::recursive);
        std::ofstream(dir / "assets/scenes/Lvl_0.json") << SceneText(value);
        args = "--validate --assets " + (dir / "assets").string() + " --data-dir " + (dir / "data").string();
    } else if (reader == "script") {
        std::ofstream(dir / "script.json") << ScriptText(value);
        args = "--headless --frames 1 --input " + (dir / "script.json").string() + " --data-dir " +
               (dir / "data").string();
    } else {
        args = "--headless --frames 1 --data-dir " + (dir / "data").string() + " --report " +
               (dir / "report.json").string();
    }
    const std::string settings = reader == "settings" ? SettingsText(value) : "";
    std::optional<RunTimes> times;
    for (auto _ : state)
        times = Run(args, [&] {
            if (!settings.empty())
                std::ofstream(dir / "data/settings.json") << settings;
        });
    fs::remove_all(dir);
    if (!times) {
        state.SkipWithError(("the program crashed: " + args).c_str());
        return;
    }
    state.counters["seconds"] = times->cpu;
    state.counters["wall_seconds"] = times->wall;
    state.SetLabel(times->cpu <= 2.0 ? "goal met" : "GOAL MISSED");
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Shape& shape : kShapes)
        for (const char* reader : {"scene", "script", "settings"})
            benchmark::RegisterBenchmark(
                ("BM_DataShape/" + std::string(reader) + "/" + shape.name).c_str(),
                [&shape, reader](benchmark::State& s) { BM_DataShape(s, shape, reader); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
