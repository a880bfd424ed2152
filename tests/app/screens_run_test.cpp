// A level of tests/fixtures/duels won with the pointer alone under a virtual display: the rock button
// pressed, the joystick dragged, "Next level" pressed. Screenshots of the play screen and the win screen are
// read back where the layout puts the buttons, and the recorded run replays headless to the same report.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/engine/gfx/virtual_display.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The built program with `args` in the environment `env` ("" or "NAME=value ..."); its exit code.
int RunProgram(const std::string& env, const std::string& args, const fs::path& out) {
    const std::string cmd =
        env + " " + FORMHAND_BIN_DIR + "/formhand " + args + " >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

json ReadJson(const fs::path& p) {
    std::ifstream f(p);
    return json::parse(f);
}

// A screenshot, read by canvas pixel (1080 by 1920, origin bottom left).
class Shot {
public:
    explicit Shot(const fs::path& file) {
        unsigned char* data = stbi_load(file.string().c_str(), &_width, &_height, &_n, 3);
        if (data)
            _rgb.assign(data, data + static_cast<size_t>(_width) * static_cast<size_t>(_height) * 3);
        stbi_image_free(data);
    }
    bool Loaded() const { return !_rgb.empty(); }
    std::vector<int> At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x * _width / 1080.0f), 0, _width - 1);
        const int py = std::clamp(static_cast<int>((1920.0f - y) * _height / 1920.0f), 0, _height - 1);
        const unsigned char* p = &_rgb[(static_cast<size_t>(py) * static_cast<size_t>(_width) + px) * 3];
        return {p[0], p[1], p[2]};
    }

private:
    int _width = 0, _height = 0, _n = 0;
    std::vector<unsigned char> _rgb;
};

struct Probe {
    const char* what;
    float x, y;
    int r, g, b;
    bool same; // the colour there, or anything but it
};

void ExpectProbes(const Shot& shot, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        const std::vector<int> c = shot.At(p.x, p.y);
        const bool near =
            std::abs(c[0] - p.r) <= 30 && std::abs(c[1] - p.g) <= 30 && std::abs(c[2] - p.b) <= 30;
        EXPECT_EQ(near, p.same) << p.what << ": (" << c[0] << ", " << c[1] << ", " << c[2] << ")";
    }
}

// A pixel (u, v) of a 128 by 128 icon (v from its top) on the form button centred at x, face raised.
Probe IconPixel(const char* what, float x, float u, float v, bool white) {
    const float scale = 120.0f / 128.0f;
    return {what, x - 60.0f + (u + 0.5f) * scale, 256.0f - (v + 0.5f) * scale, 255, 255, 255, white};
}

TEST(ScreensRun, APointerOnlyRunWinsALevelShowsBothScreensAndReplaysToTheSameReport) {
    engine::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::TempDir dir, replayDir;
    const fs::path shot = dir.Path() / "shot.png", recorded = dir.Path() / "recorded.json",
                   report = dir.Path() / "report.json", replay = replayDir.Path() / "report.json";
    ASSERT_EQ(RunProgram("DISPLAY=" + display.Display() + " LIBGL_ALWAYS_SOFTWARE=1",
                         "--mute --assets tests/fixtures/duels --input "
                         "tests/fixtures/screens/win_by_pointer.json --seconds 6 --data-dir " +
                             (dir.Path() / "data").string() + " --record " + recorded.string() +
                             " --report " + report.string() + " --screenshot " + shot.string() +
                             " --screenshot-at 2.0 --screenshot-at 4.9",
                         dir.Path() / "out.txt"),
              0);
    const json run = ReadJson(report);
    EXPECT_EQ(run["log"]["error"], 0);

    const Shot play(dir.Path() / "shot_1.png");
    ASSERT_TRUE(play.Loaded());
    ExpectProbes(play, {
                           // The form palette's colours; an outline is its form's colour, lighter.
                           {"rock face", 125, 196, 138, 122, 110, true},
                           {"paper face", 445, 196, 158, 201, 247, true},
                           {"scissors face", 765, 196, 224, 74, 74, true},
                           {"rock outline above the face", 220, 287, 202, 195, 190, true},
                           {"rock outline left of the face", 92, 188, 202, 195, 190, true},
                           {"no paper outline", 540, 287, 211, 231, 252, false},
                       });
    // Each icon has a part the other two lack: the fist's thumb, the flat hand's raised middle finger, the
    // scissors' spread index finger.
    const float xs[] = {220, 540, 860};
    const char* names[] = {"fist", "flat hand", "two fingers"};
    const float marks[][2] = {{22, 92}, {59, 20}, {32, 18}};
    for (int button = 0; button < 3; ++button)
        for (int mark = 0; mark < 3; ++mark) {
            const std::string what = std::string(names[button]) + ", mark of the " + names[mark];
            ExpectProbes(
                play, {IconPixel(what.c_str(), xs[button], marks[mark][0], marks[mark][1], button == mark)});
        }

    const Shot win(dir.Path() / "shot_2.png");
    ASSERT_TRUE(win.Loaded());
    ExpectProbes(win, {
                          {"next-level button, left", 260, 560, 77, 191, 102, true},
                          {"next-level button, right", 820, 560, 77, 191, 102, true},
                          {"next-level button, bottom", 540, 480, 77, 191, 102, true},
                          {"next-level button, top", 540, 640, 77, 191, 102, true},
                          {"below the button", 540, 440, 77, 191, 102, false},
                      });

    // The form came from the pointer: the recorded script holds no key.
    const json script = ReadJson(recorded);
    for (const json& e : script)
        EXPECT_EQ(e["event"].get<std::string>().rfind("key", 0), std::string::npos) << e.dump();
    EXPECT_EQ(run["levels"], json::parse(R"([{"scene": 0, "level": 1, "result": "won"},
                                             {"scene": 1, "level": 2}])"));

    ASSERT_EQ(RunProgram("",
                         "--headless --assets tests/fixtures/duels --input " + recorded.string() +
                             " --data-dir " + (replayDir.Path() / "data").string() + " --report " +
                             replay.string(),
                         replayDir.Path() / "out.txt"),
              0);
    const json again = ReadJson(replay);
    for (const char* key : {"levels", "haptics", "analytics"})
        EXPECT_EQ(run[key], again[key]) << key;
}

} // namespace
