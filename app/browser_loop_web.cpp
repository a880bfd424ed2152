#include "app/browser_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "game/flow/ui_controller.h"
#include "game/hands/hand_states.h"

namespace app {

namespace {

struct BrowserLoop {
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<GameReport> report;
    double lastMs = 0.0;
    bool hidden = false;
    // The time on the wall clock of the last frames' steps and between the frames, for the page's figures.
    // The page has only wall clocks (emscripten_get_now is the page's performance.now(); a CPU clock in
    // WebAssembly is not the process's): a step's time includes any moment the browser gave its thread to
    // other work, and excludes what the GPU and the compositor do after the step has issued its drawing.
    std::vector<double> stepMs = std::vector<double>(kFrameSamples, 0.0);
    std::vector<double> intervalMs = std::vector<double>(kFrameSamples, 0.0);
    size_t frames = 0;
    // When the first level's first frame was drawn, in milliseconds since the page began to load.
    double firstLevelFrameMs = -1.0;
    static constexpr size_t kFrameSamples = 600;
};

BrowserLoop* g_loop = nullptr;

void Frame(void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    const double now = emscripten_get_now();
    // At most 0.1 s a frame, as on the desktop.
    const float delta = static_cast<float>(std::min(0.1, (now - loop.lastMs) / 1000.0));
    loop.intervalMs[loop.frames % BrowserLoop::kFrameSamples] = now - loop.lastMs;
    loop.lastMs = now;
    engine::Runtime& runtime = *loop.runtime;
    try {
        runtime.Step(delta);
        loop.stepMs[loop.frames++ % BrowserLoop::kFrameSamples] = emscripten_get_now() - now;
        if (loop.firstLevelFrameMs < 0.0 && runtime.StartupSeconds() >= 0.0)
            loop.firstLevelFrameMs = emscripten_get_now();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("the game stopped: ") + e.what());
        runtime.RequestQuit();
    }
    if (runtime.QuitRequested()) {
        emscripten_cancel_main_loop();
        runtime.Shutdown();
        EM_ASM({
            if (Module.formhandEnded)
                Module.formhandEnded();
        });
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    if (event->hidden == loop.hidden)
        return EM_FALSE;
    loop.hidden = event->hidden;
    if (loop.hidden) {
        emscripten_pause_main_loop();
    } else {
        loop.lastMs = emscripten_get_now(); // the hidden time never reaches the game
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

} // namespace

void PlayInBrowser(std::unique_ptr<engine::Runtime> runtime, std::unique_ptr<GameReport> report) {
    g_loop = new BrowserLoop{std::move(runtime), std::move(report), emscripten_get_now()};
    emscripten_set_visibilitychange_callback(g_loop, EM_FALSE, OnVisibility);
    // Paced by the browser's display frames (0), and returning at once (no endless loop on this stack).
    emscripten_set_main_loop_arg(Frame, g_loop, 0, 0);
}

} // namespace app

// What the page and its test read of the game, as JSON text valid until the next call: "game" (the progress,
// the hand's form and position), "levels" (each level played, with its result), "buttons" (where each form
// button is drawn), "seconds" (the game time played), "frames", "step_wall_ms" (the median wall time of a
// frame's step, the game's simulation and the issuing of its drawing, over the last 600),
// "frame_interval_ms" (the median time between two frames, as the browser paces them), and once the first
// level has shown its first frame, when: "startup_ms" after the program started, "page_startup_ms" after the
// page began to load (the program's download and compilation included).
extern "C" EMSCRIPTEN_KEEPALIVE const char* formhand_state() {
    static std::string text;
    engine::Json state = {{"game", app::GameReport::GameState()}, {"levels", app::GameReport::Levels()}};
    // Where each form button is drawn, as fractions of the canvas from its top left.
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (engine::World::HasCurrent() && width > 0 && height > 0) {
        const engine::ui::CanvasViewport view = engine::ui::FitCanvas(width, height);
        engine::Json buttons = engine::Json::object();
        for (engine::Button* button : engine::World::Current().FindAll<engine::Button>())
            if (const auto form = formhand::UIController::FormChosenBy(*button)) {
                const engine::Vec2 at =
                    view.offset + engine::ui::WorldRect(button->Owner()).Center() * view.scale;
                buttons[formhand::HandStateName(*form)] = {at.x / static_cast<float>(width),
                                                           1.0f - at.y / static_cast<float>(height)};
            }
        state["buttons"] = buttons;
    }
    if (app::g_loop) {
        const size_t n = std::min(app::g_loop->frames, app::BrowserLoop::kFrameSamples);
        const auto median = [n](const std::vector<double>& samples) {
            std::vector<double> ms(samples.begin(), samples.begin() + static_cast<long>(n));
            std::sort(ms.begin(), ms.end());
            return n ? ms[n / 2] : 0.0;
        };
        state["seconds"] = app::g_loop->runtime->GetTime().unscaledTime;
        state["frames"] = app::g_loop->frames;
        state["step_wall_ms"] = median(app::g_loop->stepMs);
        state["frame_interval_ms"] = median(app::g_loop->intervalMs);
        if (app::g_loop->firstLevelFrameMs >= 0.0) {
            state["startup_ms"] = app::g_loop->runtime->StartupSeconds() * 1000.0;
            state["page_startup_ms"] = app::g_loop->firstLevelFrameMs;
        }
    }
    text = state.dump();
    return text.c_str();
}
