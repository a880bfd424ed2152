#include "app/options.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace app {

namespace {

struct OptionEntry {
    const char* name;
    const char* value; // null for a flag
    const char* help;
    std::function<bool(Options&, const std::string&)> apply;
    // A flag that may also be given a value inline (--name=value); `apply` gets "" without one.
    bool optionalValue = false;
};

bool ParseInt(const std::string& s, int& out, int min) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < min)
        return false;
    out = v;
    return true;
}

bool ParseDouble(const std::string& s, double& out, double min) {
    try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v) || v < min)
            return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    return x != std::string::npos && ParseInt(s.substr(0, x), w, 1) && ParseInt(s.substr(x + 1), h, 1) &&
           w <= 16384 && h <= 16384;
}

// The options, one entry each in the order the usage lists them. A table read down as one list: longer than
// a function should be, and the clearer for it.
const std::vector<OptionEntry>& OptionTable() {
    static const std::vector<OptionEntry> table = {
        {"--help", nullptr, "print this help and exit",
         [](Options& o, const std::string&) { return o.help = true; }},
        {"--headless", nullptr, "run without a window",
         [](Options& o, const std::string&) { return o.headless = true; }},
        {"--mute", nullptr, "play no sound (a headless run is always silent)",
         [](Options& o, const std::string&) { return o.mute = true; }},
        {"--screen-effects", "on|off",
         "the flash and the shake of the view on a hard hit (default: on in a window, off headless and with "
         "--autoplay)",
         [](Options& o, const std::string& v) {
             if (v != "on" && v != "off")
                 return false;
             o.screenEffects = v == "on";
             return true;
         }},
        {"--frames", "N", "run N frames, then quit",
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!ParseInt(v, n, 0))
                 return false;
             o.frames = n;
             return true;
         }},
        {"--seconds", "S", "run S seconds of game time, then quit",
         [](Options& o, const std::string& v) {
             double s = 0;
             if (!ParseDouble(v, s, 0.0))
                 return false;
             o.seconds = s;
             return true;
         }},
        {"--assets", "DIR", "use another assets folder with its own build list",
         [](Options& o, const std::string& v) { return !(o.assetsDir = v).empty(); }},
        {"--data-dir", "DIR", "keep stored settings and saves in DIR",
         [](Options& o, const std::string& v) { return !(o.dataDir = v).empty(); }},
        {"--report", "FILE", "write a JSON summary of the run to FILE at exit",
         [](Options& o, const std::string& v) { return !(o.reportFile = v).empty(); }},
        {"--trace", "FILE", "write a trace-event JSON timeline to FILE at exit",
         [](Options& o, const std::string& v) { return !(o.traceFile = v).empty(); }},
        {"--input", "FILE", "play the timed pointer and key events of a JSON input script",
         [](Options& o, const std::string& v) { return !(o.inputFile = v).empty(); }},
        {"--record", "FILE",
         "write every pointer and key event of the run to FILE as an input script at exit",
         [](Options& o, const std::string& v) { return !(o.recordFile = v).empty(); }},
        {"--screen", "WxH", "screen size that a headless run reports (default 1080x1920)",
         [](Options& o, const std::string& v) { return ParseSize(v, o.screenWidth, o.screenHeight); }},
        {"--dpi", "N", "dots per inch that a headless run reports (default 440)",
         [](Options& o, const std::string& v) {
             double d = 0;
             if (!ParseDouble(v, d, 0.0))
                 return false;
             o.dpi = static_cast<float>(d);
             return true;
         }},
        {"--window", "WxH", "window size (default 540x960)",
         [](Options& o, const std::string& v) { return ParseSize(v, o.windowWidth, o.windowHeight); }},
        {"--screenshot", "FILE", "write PNG screenshots to FILE (numbered when there are several)",
         [](Options& o, const std::string& v) { return !(o.screenshotFile = v).empty(); }},
        {"--screenshot-at", "SECONDS", "when to take a screenshot (repeatable)",
         [](Options& o, const std::string& v) {
             double s = 0;
             if (!ParseDouble(v, s, 0.0))
                 return false;
             o.screenshotTimes.push_back(s);
             return true;
         }},
        {"--bake-font", "FILE",
         "bake the fonts of the assets folder (with --assets, that one) into FILE, then exit; the program "
         "reads fonts/baked-font.bin of its assets in place of baking them at its start",
         [](Options& o, const std::string& v) { return !(o.bakeFontFile = v).empty(); }},
        {"--validate", nullptr, "check the level data of the build (with --assets, another one), then exit",
         [](Options& o, const std::string&) { return o.validate = true; }},
        {"--prove", nullptr, "with --validate, also play each level headless to a win and to a loss",
         [](Options& o, const std::string&) { return o.prove = true; }},
        {"--level", "N", "start on level scene N, leaving the stored progress as it is",
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!ParseInt(v, n, 0))
                 return false;
             o.level = n;
             return true;
         }},
        {"--autoplay", nullptr, "the game plays itself (--autoplay=lose: plays to lose)",
         [](Options& o, const std::string& v) {
             if (!v.empty() && v != "win" && v != "lose")
                 return false;
             o.autoplay = v.empty() ? "win" : v;
             return true;
         },
         true},
        {"--levels", "N", "with --autoplay: stop after N level results (won or lost)",
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!ParseInt(v, n, 1))
                 return false;
             o.levels = n;
             return true;
         }},
        {"--seed", "N",
         "seed the game's random source with N (default 1): the same seed and input play the same",
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!ParseInt(v, n, 0))
                 return false;
             o.seed = static_cast<uint32_t>(n);
             return true;
         }},
        {"--verbose", nullptr, "print debug lines of the log too",
         [](Options& o, const std::string&) { return o.verbose = true; }},
    };
    return table;
}

} // namespace

std::string Usage() {
    std::ostringstream out;
    out << "usage: formhand [options]\n\noptions:\n";
    for (const auto& s : OptionTable()) {
        std::string left = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
        out << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << s.help << '\n';
    }
    return out.str();
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionEntry* entry = nullptr;
        for (const auto& s : OptionTable())
            if (name == s.name)
                entry = &s;
        if (!entry) {
            r.error = "unknown option " + name;
            return r;
        }
        if (entry->value && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = name + " needs a value (" + entry->value + ")";
                return r;
            }
            value = args[++i];
        } else if (!entry->value && inlineValue && !entry->optionalValue) {
            r.error = name + " takes no value";
            return r;
        }
        if (!entry->apply(r.options, value)) {
            r.error = "bad value for " + name + ": \"" + value + "\"";
            return r;
        }
    }
    if (r.options.levels && r.options.autoplay.empty())
        r.error = "--levels needs --autoplay";
    return r;
}

std::filesystem::path FindAssets(const std::string& given) {
    if (!given.empty())
        return given;
    if (std::ifstream("assets/build.json"))
        return "assets";
    return std::filesystem::path(FORMHAND_SOURCE_DIR) / "assets";
}

} // namespace app
