#pragma once
// The command line of formhand.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    bool mute = false;
    // The flash and shake of the view on a hard hit (--screen-effects); unset: on in a window without the
    // bot.
    std::optional<bool> screenEffects;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string assetsDir;
    std::string dataDir;
    std::string reportFile;
    std::string traceFile;
    std::string inputFile;
    std::string recordFile;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 440.0f;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string screenshotFile;
    std::vector<double> screenshotTimes;
    bool verbose = false;
    // The seed of the game's random source (--seed): runs with the same seed and input play the same.
    uint32_t seed = 1;
    // --bake-font FILE: the fonts of the assets folder baked into FILE, then the program exits.
    std::string bakeFontFile;
    bool validate = false;
    bool prove = false;
    std::optional<int> level;
    // --autoplay: the bot plays ("win", or "lose" with --autoplay=lose); --levels ends it after N results.
    std::string autoplay;
    std::optional<int> levels;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

// The assets folder of a run: the one given, else ./assets when it holds a build list, else the source
// tree's.
std::filesystem::path FindAssets(const std::string& given);

} // namespace app
