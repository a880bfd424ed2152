// Screenshots of fixture scenes drawn by the program under a virtual X display, read back pixel by pixel.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/gfx/world_draw.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "tests/engine/gfx/virtual_display.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540; // the default window: canvas pixels are twice its pixels
constexpr int kHeight = 960;

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The pixel under a canvas point (1080 by 1920, origin bottom left).
    const unsigned char* AtCanvas(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x * width / 1080.0f), 0, width - 1);
        const int py = std::clamp(static_cast<int>((1920.0f - y) * height / 1920.0f), 0, height - 1);
        return &rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4];
    }
};

bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 40) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

std::string Rgb(const unsigned char* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

class Screenshots : public testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new VirtualDisplay;
        if (!display->Start())
            return;
        dir = fs::temp_directory_path() / ("formhand-shots-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    static void TearDownTestSuite() {
        display->Stop();
        delete display;
        display = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SetUp() override {
        if (display->Display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
    }

    // Runs the program (with the sample scene's components, which the fixture scenes hold) on the virtual
    // display; its exit code.
    static int Run(const std::string& args, const fs::path& data = {}) {
        const std::string cmd = "DISPLAY=" + display->Display() + " LIBGL_ALWAYS_SOFTWARE=1 " +
                                FORMHAND_BIN_DIR + "/formhand_with_sample --data-dir " +
                                (data.empty() ? dir / "data" : data).string() + " " + args + " >" +
                                (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static bool Load(const fs::path& file, Shot& shot) {
        int n = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &shot.width, &shot.height, &n, 4);
        if (!data)
            return false;
        shot.rgba.assign(data, data + static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
        stbi_image_free(data);
        return true;
    }
    // The third frame of a fixture scene, drawn once per test program.
    static const Shot& Get(const std::string& scene) {
        if (!results.count(scene)) {
            const fs::path shot = dir / (scene + ".png");
            results[scene] = Run("--assets tests/fixtures/render/" + scene +
                                 " --frames 3 --screenshot-at 0.03 --screenshot " + shot.string());
            Load(shot, shots[scene]);
            std::ifstream f(dir / "out.txt");
            std::stringstream text;
            text << f.rdbuf();
            outputs[scene] = text.str();
        }
        EXPECT_EQ(results[scene], 0) << scene << ":\n" << outputs[scene];
        const Shot& s = shots[scene];
        EXPECT_EQ(s.width, kWidth) << scene;
        EXPECT_EQ(s.height, kHeight) << scene;
        return s;
    }

    // Where a default camera at `position`, turned by `euler`, shows a world point, in canvas pixels.
    static Vec3 Project(Vec3 position, Vec3 euler, Vec3 world) {
        RuntimeConfig cfg;
        cfg.dataDir = dir / "data";
        StandardRuntime rt(cfg);
        SceneObject* cameraObject = rt.GetWorld().CreateObject("Camera");
        cameraObject->GetTransform().SetPosition(position);
        cameraObject->GetTransform().SetEulerAngles(euler);
        return cameraObject->AddComponent<Camera>()->WorldToScreenPoint(world);
    }

    static VirtualDisplay* display;
    static fs::path dir;
    static std::map<std::string, Shot> shots;
    static std::map<std::string, int> results;
    static std::map<std::string, std::string> outputs;
};
VirtualDisplay* Screenshots::display = nullptr;
fs::path Screenshots::dir;
std::map<std::string, Shot> Screenshots::shots;
std::map<std::string, int> Screenshots::results;
std::map<std::string, std::string> Screenshots::outputs;

TEST_F(Screenshots, RedBoxInFrontOfTheCameraFillsTheCentre) {
    const Shot& s = Get("world");
    ASSERT_FALSE(s.rgba.empty());
    for (const Vec2 p : {Vec2(540, 960), Vec2(500, 900), Vec2(580, 1020)}) {
        const unsigned char* c = s.AtCanvas(p.x, p.y);
        EXPECT_GT(c[0], 150) << Rgb(c);
        EXPECT_LT(c[1], 60) << Rgb(c);
        EXPECT_LT(c[2], 60) << Rgb(c);
    }
    // The inactive box up and to the left is not drawn: the background shows there.
    EXPECT_FALSE(Near(s.AtCanvas(325, 1175), 255, 0, 0, 100));
}

TEST_F(Screenshots, ImageThreeHundredPixelsAboveAProjectedSphereSitsThere) {
    const Shot& s = Get("world");
    ASSERT_FALSE(s.rgba.empty());
    // The fixture's camera projecting the sphere's centre.
    const Vec3 sphere = Project({0, 0, -6}, {0, 0, 0}, {1.2f, -1.5f, 0.0f});
    const unsigned char* onSphere = s.AtCanvas(sphere.x, sphere.y);
    EXPECT_GT(onSphere[2], 150) << "the sphere is drawn where it projects " << Rgb(onSphere);
    EXPECT_LT(onSphere[0], 120) << Rgb(onSphere);
    // The 60-pixel marker: green at its centre and just inside its edges, background just outside.
    for (const Vec2 d : {Vec2(0, 0), Vec2(25, 25), Vec2(-25, -25), Vec2(25, -25)})
        EXPECT_TRUE(Near(s.AtCanvas(sphere.x + d.x, sphere.y + 300 + d.y), 0, 255, 0)) << d.x << ", " << d.y;
    for (const Vec2 d : {Vec2(0, 40), Vec2(0, -40), Vec2(40, 0), Vec2(-40, 0)})
        EXPECT_FALSE(Near(s.AtCanvas(sphere.x + d.x, sphere.y + 300 + d.y), 0, 255, 0)) << d.x << ", " << d.y;
}

// Fixed at half by the stored setting, the 3D scene is drawn at half the window's size and stretched over
// it: the picture is the window's full size, the scene where it was, the interface over it as sharp as at
// full size.
TEST_F(Screenshots, AtHalfScaleTheSceneIsStretchedAndTheInterfaceStaysSharp) {
    const Shot& full = Get("world");
    ASSERT_FALSE(full.rgba.empty());
    const fs::path data = dir / "half-scale";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"float": {"renderScale": 0.5}})";
    const fs::path shot = dir / "half-scale.png", report = dir / "half-scale.json";
    ASSERT_EQ(Run("--assets tests/fixtures/render/world --frames 3 --screenshot-at 0.03 --screenshot " +
                      shot.string() + " --report " + report.string(),
                  data),
              0);
    std::ifstream f(report);
    EXPECT_FLOAT_EQ(Json::parse(f)["render"]["scene_scale"].get<float>(), 0.5f);
    Shot half;
    ASSERT_TRUE(Load(shot, half));
    ASSERT_EQ(half.width, kWidth);
    ASSERT_EQ(half.height, kHeight);
    for (const Vec2 p : {Vec2(540, 960), Vec2(500, 900), Vec2(580, 1020)})
        EXPECT_TRUE(Near(half.AtCanvas(p.x, p.y), 255, 0, 0, 100)) << Rgb(half.AtCanvas(p.x, p.y));
    // The 60-pixel marker above the sphere, to a pixel from its edges, as at full size.
    const Vec3 marker = Project({0, 0, -6}, {0, 0, 0}, {1.2f, -1.5f, 0.0f}) + Vec3(0, 300, 0);
    for (const float d : {-28.0f, -20.0f, 0.0f, 20.0f, 28.0f})
        for (const Vec2 at : {Vec2(marker.x + d, marker.y), Vec2(marker.x, marker.y + d)})
            EXPECT_TRUE(Near(half.AtCanvas(at.x, at.y), full.AtCanvas(at.x, at.y)[0],
                             full.AtCanvas(at.x, at.y)[1], full.AtCanvas(at.x, at.y)[2], 3))
                << d << ": " << Rgb(half.AtCanvas(at.x, at.y)) << " against "
                << Rgb(full.AtCanvas(at.x, at.y));
}

TEST_F(Screenshots, RopeIsDrawnThroughItsNodes) {
    const Shot& s = Get("world");
    ASSERT_FALSE(s.rgba.empty());
    // Hung from (-1.5, 2, 0) to (1.5, 2, 0), three frames in: still nearly straight, drawn sagging between
    // its ends. It is a lit round tube, lighter on top than below, hence the wider tolerance of its colour.
    for (float x : {-1.4f, -0.7f, 0.0f, 0.7f, 1.4f}) {
        const float t = (x + 1.5f) / 3.0f;
        const float sag = 4.0f * t * (1.0f - t) * gfx::WorldDrawer::kRopeSag * 3.0f;
        const Vec3 p = Project({0, 0, -6}, {0, 0, 0}, {x, 2.0f - sag, 0.0f});
        EXPECT_TRUE(Near(s.AtCanvas(p.x, p.y), 255, 204, 51, 80)) << x << ": " << Rgb(s.AtCanvas(p.x, p.y));
    }
    const Vec3 past = Project({0, 0, -6}, {0, 0, 0}, {1.75f, 2.0f, 0.0f});
    EXPECT_FALSE(Near(s.AtCanvas(past.x, past.y), 255, 204, 51, 60)) << "nothing beyond its end";
}

TEST_F(Screenshots, ParticleBurstShowsAsADotInItsColour) {
    const Shot& s = Get("particles");
    ASSERT_FALSE(s.rgba.empty());
    // A dot one unit across at the centre, six units from the camera: about 277 canvas pixels wide.
    for (const Vec2 d : {Vec2(0, 0), Vec2(80, 0), Vec2(0, -80), Vec2(-60, 60)})
        EXPECT_TRUE(Near(s.AtCanvas(540 + d.x, 960 + d.y), 0, 255, 0)) << d.x << ", " << d.y;
    for (const Vec2 d : {Vec2(200, 0), Vec2(0, 200), Vec2(-120, -120)})
        EXPECT_TRUE(Near(s.AtCanvas(540 + d.x, 960 + d.y), 51, 51, 51)) << d.x << ", " << d.y;
    // The burst of the inactive object is not drawn.
    const Vec3 hidden = Project({0, 0, -6}, {0, 0, 0}, {-1.5f, 1.5f, 0.0f});
    EXPECT_TRUE(Near(s.AtCanvas(hidden.x, hidden.y), 51, 51, 51)) << Rgb(s.AtCanvas(hidden.x, hidden.y));
}

TEST_F(Screenshots, MutedWindowedRunOpensNoSoundDevice) {
    const fs::path report = dir / "muted.json";
    ASSERT_EQ(Run("--assets tests/fixtures/render/particles --frames 2 --mute --report " + report.string()),
              0);
    std::ifstream f(report);
    const Json r = Json::parse(f);
    EXPECT_EQ(r["audio"]["device"], "muted");
    EXPECT_EQ(r["particles"]["bursts_played"], 1);
    EXPECT_EQ(r["render"]["particles"], 3);
}

TEST_F(Screenshots, FloatingBoxCastsAShadowOnTheGround) {
    const Shot& s = Get("shadow");
    ASSERT_FALSE(s.rgba.empty());
    // The light falls straight down: the ground under the box is in shadow, the ground beside it is lit.
    const Vec3 under = Project({0, 6, -6}, {45, 0, 0}, {0, 0, 0});
    const Vec3 beside = Project({0, 6, -6}, {45, 0, 0}, {3, 0, 0});
    const unsigned char* shaded = s.AtCanvas(under.x, under.y);
    const unsigned char* lit = s.AtCanvas(beside.x, beside.y);
    EXPECT_GT(lit[0], 200) << Rgb(lit);
    EXPECT_LT(shaded[0], lit[0] / 2) << Rgb(shaded);
}

TEST_F(Screenshots, HalfFilledImageFillsItsLeftHalf) {
    const Shot& s = Get("ui");
    ASSERT_FALSE(s.rgba.empty());
    // The image spans canvas x 340..740 at y 1360..1560; filled to x 540.
    for (float x : {350.0f, 450.0f, 530.0f})
        EXPECT_TRUE(Near(s.AtCanvas(x, 1460), 255, 0, 0)) << x;
    for (float x : {552.0f, 650.0f, 730.0f})
        EXPECT_TRUE(Near(s.AtCanvas(x, 1460), 0, 0, 0)) << x;
}

TEST_F(Screenshots, CornersRoundByThePixelsPerUnitMultiplier) {
    const Shot& s = Get("ui");
    ASSERT_FALSE(s.rgba.empty());
    // 400 by 200 at the centre; a corner radius of 20 times 3 = 60 canvas pixels.
    const float left = 340, bottom = 860, top = 1060;
    EXPECT_TRUE(Near(s.AtCanvas(left + 10, bottom + 10), 0, 0, 0)) << "cut off by the corner";
    EXPECT_TRUE(Near(s.AtCanvas(left + 10, top - 10), 0, 0, 0));
    EXPECT_TRUE(Near(s.AtCanvas(left + 30, top - 30), 0, 0, 255)) << "inside the rounding";
    EXPECT_TRUE(Near(s.AtCanvas(left + 6, 960), 0, 0, 255)) << "the straight edge";
}

TEST_F(Screenshots, ShadowIsDrawnBehindItsImage) {
    const Shot& s = Get("ui");
    ASSERT_FALSE(s.rgba.empty());
    // A white 200 by 100 image centred at (540, 710), its shadow shifted by (20, -20) in yellow.
    EXPECT_TRUE(Near(s.AtCanvas(540, 710), 255, 255, 255));
    EXPECT_TRUE(Near(s.AtCanvas(650, 700), 255, 255, 0)) << "the shadow shows right of the image";
    EXPECT_TRUE(Near(s.AtCanvas(540, 652), 255, 255, 0)) << "and below it";
    EXPECT_TRUE(Near(s.AtCanvas(430, 700), 0, 0, 0)) << "but not left of it";
}

TEST_F(Screenshots, SpritesStandUprightAndAMissingOneIsAPlainColour) {
    const Shot& s = Get("ui");
    ASSERT_FALSE(s.rgba.empty());
    // A 160-pixel image of a sprite green above red, centred at (160, 960).
    EXPECT_TRUE(Near(s.AtCanvas(160, 1020), 0, 255, 0));
    EXPECT_TRUE(Near(s.AtCanvas(160, 900), 255, 0, 0));
    // The one whose sprite does not exist shows its colour, and the log says why.
    EXPECT_TRUE(Near(s.AtCanvas(920, 960), 255, 0, 255));
    EXPECT_NE(outputs["ui"].find(
                  "[error] Sprite \"NoSuchImage\" is not an image in the assets; it is drawn as a plain "
                  "colour"),
              std::string::npos)
        << outputs["ui"];
}

TEST_F(Screenshots, TextMarksItsRectangleOnly) {
    const Shot& s = Get("ui");
    ASSERT_FALSE(s.rgba.empty());
    // The label's rectangle: 800 by 200 centred at (540, 360).
    int lit = 0, outside = 0;
    for (float y = 260; y < 460; y += 2)
        for (float x = 140; x < 940; x += 2)
            lit += s.AtCanvas(x, y)[0] > 128 ? 1 : 0;
    for (float y = 140; y < 250; y += 2)
        for (float x = 0; x < 1080; x += 2)
            outside += s.AtCanvas(x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(Screenshots, SeveralTimesWriteNumberedFilesAndTheReportTimesFrames) {
    const fs::path shot = dir / "many.png";
    const fs::path report = dir / "report.json";
    ASSERT_EQ(Run("--assets tests/fixtures/render/ui --frames 10 --screenshot " + shot.string() +
                  " --screenshot-at 0.1 --screenshot-at 0 --report " + report.string()),
              0);
    EXPECT_TRUE(fs::exists(dir / "many_1.png"));
    EXPECT_TRUE(fs::exists(dir / "many_2.png"));
    EXPECT_FALSE(fs::exists(shot));
    std::ifstream f(report);
    const Json r = Json::parse(f);
    for (const char* clock : {"wall", "cpu"})
        for (const char* part : {"total", "simulation", "drawing"}) {
            EXPECT_TRUE(r["frame_ms"][clock][part].contains("median")) << clock << " " << part;
            EXPECT_TRUE(r["frame_ms"][clock][part].contains("p99")) << clock << " " << part;
        }
    EXPECT_EQ(r["render"]["screenshots"], 2);
    EXPECT_EQ(r["render"]["framebuffer"], Json::array({540, 960}));
}

TEST_F(Screenshots, ShotsAskedForAfterTheEndShowTheLastFrameWithAWarning) {
    const fs::path shot = dir / "late.png";
    ASSERT_EQ(Run("--assets tests/fixtures/render/ui --frames 3 --screenshot " + shot.string() +
                  " --screenshot-at 0.02 --screenshot-at 5 --screenshot-at 9"),
              0);
    std::ifstream f(dir / "out.txt");
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_NE(text.str().find("[warning] 2 screenshot(s) asked for after the run's end at 0.05"),
              std::string::npos)
        << text.str();
    Shot first, last;
    ASSERT_TRUE(Load(dir / "late_1.png", first));
    ASSERT_TRUE(Load(dir / "late_3.png", last));
    EXPECT_TRUE(fs::exists(dir / "late_2.png"));
    EXPECT_EQ(last.width, kWidth);
    EXPECT_EQ(last.rgba, first.rgba) << "the scene stands still";
}

TEST_F(Screenshots, ShotsThatCannotBeTakenFailTheRun) {
    const struct {
        std::string args;
        std::string line;
    } cases[] = {
        // A file stands where the folder would have to be.
        {"--frames 3 --screenshot " + (dir / "plain" / "x.png").string(),
         "[error] Cannot write the screenshot"},
        {"--frames 3 --screenshot-at 9 --screenshot " + (dir / "plain" / "y.png").string(),
         "[error] Cannot write the screenshot"},
    };
    std::ofstream(dir / "plain") << "not a folder";
    for (const auto& c : cases) {
        EXPECT_EQ(Run("--assets tests/fixtures/render/ui " + c.args), 1) << c.args;
        std::ifstream f(dir / "out.txt");
        std::stringstream text;
        text << f.rdbuf();
        EXPECT_NE(text.str().find(c.line), std::string::npos) << text.str();
    }
}

TEST_F(Screenshots, WindowSizeIsLetterboxed) {
    const fs::path shot = dir / "wide.png";
    ASSERT_EQ(
        Run("--assets tests/fixtures/render/ui --frames 2 --window 1080x960 --screenshot " + shot.string()),
        0);
    Shot s;
    ASSERT_TRUE(Load(shot, s));
    ASSERT_EQ(s.width, 1080);
    // The half-filled image sits where it does in a 540-wide window, shifted by the 270-pixel bar.
    const auto at = [&](int x, int y) {
        return &s.rgba[(static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)) * 4];
    };
    EXPECT_TRUE(Near(at(270 + 200, 230), 255, 0, 0));
    EXPECT_TRUE(Near(at(100, 230), 0, 0, 0)) << "the bar";
}

// A headless run draws offscreen, without a display, the picture the window shows: at the reported screen's
// size, pixel for pixel the window's at the same size.
TEST_F(Screenshots, AHeadlessRunDrawsWithoutADisplayWhatTheWindowShows) {
    for (const std::string scene : {"ui", "shadow"}) {
        SCOPED_TRACE(scene);
        const fs::path shot = dir / ("headless-" + scene + ".png");
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(FORMHAND_BIN_DIR) +
                                "/formhand --headless --screen 540x960 --assets tests/fixtures/render/" +
                                scene + " --data-dir " + (dir / "data").string() +
                                " --frames 3 --screenshot-at 0.03 --screenshot " + shot.string() + " >" +
                                (dir / "headless.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Shot headless;
        ASSERT_TRUE(Load(shot, headless));
        const Shot& window = Get(scene);
        ASSERT_EQ(headless.width, window.width);
        ASSERT_EQ(headless.height, window.height);
        size_t differ = 0;
        for (size_t i = 0; i < window.rgba.size(); ++i)
            differ += std::abs(window.rgba[i] - headless.rgba[i]) > 2 ? 1 : 0;
        EXPECT_EQ(differ, 0u);
    }
}

TEST(NoDisplay, SaysSoInOneLineAndRunsHeadless) {
    const fs::path out =
        fs::temp_directory_path() / ("formhand-nodisplay-" + std::to_string(getpid()) + ".txt");
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + FORMHAND_BIN_DIR +
                            "/formhand --assets tests/fixtures/render/ui --frames 2 --data-dir " +
                            (fs::temp_directory_path() / "formhand-nodisplay").string() + " >" +
                            out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream f(out);
    std::stringstream text;
    text << f.rdbuf();
    fs::remove(out);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(text.str(), "formhand: no display found, playing headless\n");
}

} // namespace
} // namespace engine
