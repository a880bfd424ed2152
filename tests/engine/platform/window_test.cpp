// The window's event pump: SDL mouse, touch and key events become engine input events in canvas pixels.
#include "engine/platform/window.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/gfx/render_subsystem.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "tests/engine/gfx/virtual_display.h"

// Last: the X headers behind it define short macros that other headers use as names.
#include <SDL2/SDL_syswm.h>
#undef None
#undef Bool
#undef Status

namespace engine {
namespace {

class WindowEvents : public testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new VirtualDisplay;
        if (display->Start()) {
            setenv("DISPLAY", display->Display().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        }
    }
    static void TearDownTestSuite() {
        display->Stop();
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (display->Display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        window.PumpEvents([](const InputEvent&) {}); // what the window system sent on opening
    }
    std::vector<InputEvent> Pump() {
        std::vector<InputEvent> out;
        window.PumpEvents([&](const InputEvent& e) { out.push_back(e); });
        return out;
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    // A windowed run of the interface fixture, its data in a folder of this name.
    static RuntimeConfig WindowedConfig(const std::string& dataName) {
        RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/render/ui";
        cfg.dataDir = testing::TempDir() + dataName;
        cfg.headless = false;
        return cfg;
    }

    static VirtualDisplay* display;
    Window window;
};
VirtualDisplay* WindowEvents::display = nullptr;

TEST_F(WindowEvents, MouseAndFingersArriveInCanvasPixels) {
    // The default 540 by 960 window: a canvas pixel is half a window pixel, y turned up.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
    Push(Mouse(SDL_MOUSEMOTION, 0, 960));
    Push(Mouse(SDL_MOUSEBUTTONUP, 540, 0));
    Push(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 91, 0.25f, 0.5f));
    Push(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 12, 1.0f, 1.0f));  // takes the pointer id the first finger left
    Push(Finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f)); // a finger the window never saw go down
    const struct {
        InputEventKind kind;
        int id;
        Vec2 position;
    } expected[] = {
        {InputEventKind::PointerDown, 0, {540, 960}}, {InputEventKind::PointerMove, 0, {0, 0}},
        {InputEventKind::PointerUp, 0, {1080, 1920}}, {InputEventKind::PointerDown, 1, {540, 1440}},
        {InputEventKind::PointerDown, 2, {270, 960}}, {InputEventKind::PointerUp, 1, {540, 1440}},
        {InputEventKind::PointerDown, 1, {1080, 0}},
    };
    const std::vector<InputEvent> got = Pump();
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].pointerId, expected[i].id);
        EXPECT_NEAR(got[i].position.x, expected[i].position.x, 0.5f);
        EXPECT_NEAR(got[i].position.y, expected[i].position.y, 0.5f);
    }
}

TEST_F(WindowEvents, KeysCarryTheirNamesAndRepeatsAreDropped) {
    Push(Key(SDL_KEYDOWN, SDLK_q));
    Push(Key(SDL_KEYDOWN, SDLK_q, true));
    Push(Key(SDL_KEYUP, SDLK_q));
    Push(Key(SDL_KEYDOWN, SDLK_SPACE));
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    const std::vector<InputEvent> got = Pump();
    const std::pair<InputEventKind, std::string> expected[] = {{InputEventKind::KeyDown, "Q"},
                                                               {InputEventKind::KeyUp, "Q"},
                                                               {InputEventKind::KeyDown, "Space"},
                                                               {InputEventKind::KeyDown, "Escape"}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].first);
        EXPECT_EQ(got[i].key, expected[i].second);
    }
}

TEST_F(WindowEvents, WindowEventsReachTheInputLikeAScript) {
    RuntimeConfig cfg;
    cfg.assetsDir = "tests/fixtures/render/ui";
    cfg.dataDir = testing::TempDir() + "formhand-window-input";
    StandardRuntime rt(cfg);
    auto* input = rt.GetSubsystem<InputSystem>();
    ASSERT_NE(input, nullptr);
    Push(Key(SDL_KEYDOWN, SDLK_w));
    Push(Mouse(SDL_MOUSEMOTION, 100, 200));
    window.PumpEvents([&](const InputEvent& e) { input->Push(e); });
    rt.Step();
    EXPECT_TRUE(input->GetKey("W"));
    EXPECT_TRUE(input->GetKeyDown("W"));
    EXPECT_NEAR(input->PointerPosition().x, 200, 0.5f);
    EXPECT_NEAR(input->PointerPosition().y, 1520, 0.5f);
    Push(Key(SDL_KEYUP, SDLK_w));
    window.PumpEvents([&](const InputEvent& e) { input->Push(e); });
    rt.Step();
    EXPECT_FALSE(input->GetKey("W"));
    EXPECT_TRUE(input->GetKeyUp("W"));
}

TEST_F(WindowEvents, ClosingAsksToQuitAndFullScreenToggles) {
    EXPECT_FALSE(window.CloseRequested());
    Push(Key(SDL_KEYDOWN, SDLK_F11));
    Pump();
    EXPECT_TRUE(window.Fullscreen());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Pump();
    EXPECT_TRUE(window.CloseRequested());
}

// Finding the display starts the video subsystem once: the window that opens next goes on with it, and it
// stops with that window.
TEST_F(WindowEvents, TheDisplayProbeStartsVideoForTheNextWindow) {
    window.Close();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    std::string why;
    ASSERT_TRUE(Window::DisplayAvailable(why)) << why;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the probe stopped what the window needs next";
    ASSERT_TRUE(Window::DisplayAvailable(why)) << why;
    std::string error;
    ASSERT_TRUE(window.Open({}, error)) << error;
    window.Close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the probes' start outlived the window";
}

// Through EGL a shown frame costs about twice what it costs through GLX in software OpenGL: the window's
// context is the one GLX has current. (An EGL context another test made current on this thread may still
// be current for EGL: that says nothing of the window's.)
TEST_F(WindowEvents, TheContextComesThroughGlx) {
    ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
    using CurrentContext = void* (*)();
    const auto glxCurrent = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    ASSERT_NE(glxCurrent, nullptr) << "no GLX under the window";
    EXPECT_EQ(glxCurrent(), static_cast<void*>(SDL_GL_GetCurrentContext()));
}

// The virtual display has no window manager, so full screen leaves the window as it is: drawing and the
// canvas's pointer positions keep to the window's real size through both switches.
TEST_F(WindowEvents, FullScreenWithoutAWindowManagerKeepsToTheRealWindow) {
    for (const bool fullscreen : {true, false}) {
        SCOPED_TRACE(fullscreen ? "switched to full screen" : "switched back");
        Push(Key(SDL_KEYDOWN, SDLK_F11));
        Pump();
        ASSERT_EQ(window.Fullscreen(), fullscreen);
        // What the X server holds: the window's size is normally left at 540x960, but a busy server may have
        // changed its mode by now, and whatever it did, drawing follows the window it really has.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window.SdlWindow(), &info)) << SDL_GetError();
        XWindowAttributes real{};
        ASSERT_NE(XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &real), 0);
        int width = 0, height = 0;
        window.FramebufferSize(width, height);
        EXPECT_EQ(width, real.width);
        EXPECT_EQ(height, real.height);
        window.Size(width, height);
        EXPECT_EQ(width, real.width);
        EXPECT_EQ(height, real.height);
        Push(Mouse(SDL_MOUSEBUTTONDOWN, real.width / 2, real.height / 2));
        const std::vector<InputEvent> events = Pump();
        const auto down = std::find_if(events.begin(), events.end(), [](const InputEvent& e) {
            return e.kind == InputEventKind::PointerDown;
        });
        ASSERT_NE(down, events.end());
        EXPECT_NEAR(down->position.x, 540.0f, 1.0f) << "the window's centre is the canvas's";
        EXPECT_NEAR(down->position.y, 960.0f, 1.0f);
        Push(Mouse(SDL_MOUSEBUTTONUP, real.width / 2, real.height / 2));
        Pump();
    }
}

// The window's size is asked of the X server only when it may have changed: a window resized there is
// drawn and read at its new size from the next pumping of events, and at the same size while nothing changes.
TEST_F(WindowEvents, AWindowResizedOnTheServerIsDrawnAtItsNewSize) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.SdlWindow(), &info)) << SDL_GetError();
    Display* x = info.info.x11.display;
    int width = 0, height = 0;
    for (const auto& [w, h] : {std::pair{400, 700}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        XResizeWindow(x, info.info.x11.window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XSync(x, False);
        for (int pump = 0; pump < 50 && width != w; ++pump) {
            Pump();
            window.FramebufferSize(width, height);
        }
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        Pump();
        window.Size(width, height);
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
}

TEST_F(WindowEvents, ClosingTheGameWindowEndsTheRunWithSettingsSaved) {
    const std::filesystem::path data = testing::TempDir() + "formhand-window-close";
    std::filesystem::remove_all(data);
    {
        RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/render/ui";
        cfg.dataDir = data;
        cfg.headless = false;
        StandardRuntime rt(cfg);
        ASSERT_NE(rt.GetSubsystem<gfx::RenderSubsystem>(), nullptr);
        ASSERT_TRUE(rt.LoadMainScene());
        rt.GetSettings().SetInt("level", 4);
        rt.RunFrames(2);
        EXPECT_EQ(Screen::Width(), 540) << "the screen is the window";
        EXPECT_EQ(Screen::Height(), 960);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        Push(quit);
        rt.RunFrames(100);
        EXPECT_TRUE(rt.QuitRequested());
        EXPECT_EQ(rt.GetTime().frameCount, 3u) << "the frame that saw the close was the last";
        rt.Shutdown();
    }
    Settings reread(data / Settings::kFileName);
    EXPECT_EQ(reread.GetInt("level"), 4);
}

// A frame shows when the next one is drawn, so that the driver finishes it while that one is played; the
// first frame of a scene just loaded shows at once.
TEST_F(WindowEvents, AFrameShowsWhenTheNextIsDrawnAndANewScenesFirstAtOnce) {
    StandardRuntime rt(WindowedConfig("formhand-window-shown"));
    auto* render = rt.GetSubsystem<gfx::RenderSubsystem>();
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(rt.LoadMainScene());
    const struct {
        const char* what;
        bool load; // a scene is loaded at the start of the frame
        int shown; // frames shown once it is drawn
    } frames[] = {{"the main scene's first frame", false, 1},
                  {"the second, the first already shown", false, 1},
                  {"the third, the second shown", false, 2},
                  {"a scene loaded: the frame before and its first", true, 4},
                  {"the next", false, 4},
                  {"the one after", false, 5}};
    for (const auto& f : frames) {
        if (f.load) {
            ASSERT_TRUE(rt.GetScenes().LoadSceneAsync(rt.GetScenes().BuildScenes().front()));
        }
        rt.Step();
        EXPECT_EQ(render->GetWindow().FramesShown(), f.shown) << f.what;
    }
}

SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// A minimised or hidden window pauses the run; shown again, it plays on from where it was.
TEST_F(WindowEvents, AMinimisedWindowPausesTheRunUntilItIsShownAgain) {
    StandardRuntime rt(WindowedConfig("formhand-window-minimise"));
    ASSERT_NE(rt.GetSubsystem<gfx::RenderSubsystem>(), nullptr);
    ASSERT_TRUE(rt.LoadMainScene());
    rt.RunFrames(2);
    const struct {
        Uint8 away, back;
    } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                 {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.away));
        const uint64_t frames = rt.GetTime().frameCount;
        Push(WindowEvent(c.away));
        rt.Step(); // the frame that sees the window go is the last one played
        ASSERT_TRUE(rt.Paused());
        const double time = rt.GetTime().time;
        rt.RunFrames(50);
        EXPECT_EQ(rt.GetTime().frameCount, frames + 1);
        EXPECT_EQ(rt.GetTime().time, time);
        Push(WindowEvent(c.back));
        rt.Step(); // sees the window back
        EXPECT_FALSE(rt.Paused());
        rt.RunFrames(3);
        EXPECT_EQ(rt.GetTime().frameCount, frames + 4);
        EXPECT_NEAR(rt.GetTime().time, time + 3 * rt.Config().frameDelta, 1e-6);
    }
}

// The display goes away under a running game: the run ends in order (the settings saved) instead of the X
// library ending the process. Each case runs in a child process with a display of its own, which it loses.
class DisplayLoss : public testing::TestWithParam<const char*> {};

int PlayUntilTheDisplayIsLost(const std::string& how) {
    static VirtualDisplay display; // stopped however the process ends
    if (!display.Start())
        return 10;
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const std::filesystem::path data = testing::TempDir() + "formhand-display-loss-" + how;
    std::filesystem::remove_all(data);
    {
        RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/render/ui";
        cfg.dataDir = data;
        cfg.headless = false;
        StandardRuntime rt(cfg);
        auto* render = rt.GetSubsystem<gfx::RenderSubsystem>();
        if (!render || !rt.LoadMainScene())
            return 11;
        rt.GetSettings().SetInt("level", 4);
        rt.RunFrames(2);
        if (how == "window destroyed") {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info))
                return 12;
            ::Display* other = XOpenDisplay(display.Display().c_str());
            XDestroyWindow(other, info.info.x11.window);
            XCloseDisplay(other);
        } else {
            display.Stop();
        }
        rt.RunFrames(100);
        if (!render->DisplayLost() || !rt.QuitRequested())
            return 13;
        if (rt.GetTime().frameCount > 4)
            return 14; // the frame that saw the loss was the last (or the next, for a request in flight)
        rt.Shutdown();
    }
    Settings reread(data / Settings::kFileName);
    return reread.GetInt("level") == 4 ? 0 : 15;
}

// Without an EGL driver to be found, the window opens with its context through GLX.
int OpenWithoutEgl() {
    VirtualDisplay display;
    if (!display.Start())
        return 10;
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent", 1);
    Window window;
    std::string error;
    if (!window.Open({}, error))
        return 11;
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        return 12;
    return SDL_GL_GetCurrentContext() != nullptr ? 0 : 13;
}

// A display number with no server: far above those of the servers tests start, which each take the lowest
// one free (a number freed by stopping a server of this test's own could be taken at once by a test running
// beside it).
std::string DisplayThatIsNotThere() {
    for (int n = 59999; n > 50000; --n) {
        const std::string number = std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
            return ":" + number;
    }
    return "";
}

// A display named but not there: no window at all (with the reason), rather than one nobody can see.
int OpenOnADisplayThatIsNotThere() {
    const std::string display = DisplayThatIsNotThere();
    if (display.empty())
        return 10;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string why;
    if (Window::DisplayAvailable(why) || why.empty())
        return 11;
    Window window;
    std::string error;
    if (window.Open({}, error) || error.empty())
        return 12;
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 ? 0 : 13;
}

TEST(WindowWithoutADisplay, IsRefusedWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(OpenOnADisplayThatIsNotThere()), testing::ExitedWithCode(0), "");
}

TEST(WindowWithoutEgl, OpensThroughGlx) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(OpenWithoutEgl()), testing::ExitedWithCode(0), "");
}

TEST_P(DisplayLoss, EndsTheRunInOrder) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(PlayUntilTheDisplayIsLost(GetParam())), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Window, DisplayLoss, testing::Values("window destroyed", "connection lost"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "window destroyed" ? "WindowDestroyed"
                                                                                  : "ConnectionLost";
                         });

} // namespace
} // namespace engine
