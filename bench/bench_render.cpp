// The renderer alone at 540 by 960: 300 lit objects with shadows under a full canvas of rounded images and
// text. Needs a display (a virtual X display does); without one it says so and measures nothing. Its label
// names the path it measured: the video driver and the GL renderer that drew (make bench runs it under a
// virtual display of its own, in software GL, so that every run measures the same path).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/diag/log.h"
#include "engine/gfx/renderer.h"
#include "engine/platform/window.h"

namespace {

using namespace engine;

gfx::DrawList MakeScene() {
    gfx::DrawList list;
    const Vec3 eye(0, 8, -14);
    list.view.view = glm::lookAtLH(eye, Vec3(0, 0, 6), math::Up);
    list.view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1080.0f / 1920.0f, 0.3f, 1000.0f);
    list.view.eye = eye;
    list.hasLight = true;
    list.light.direction = glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
    const MeshKind shapes[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder};
    for (int i = 0; i < 300; ++i) {
        gfx::MeshDraw d;
        d.shape = shapes[i % 4];
        const Vec3 p(static_cast<float>(i % 15) - 7.0f, 0.5f, static_cast<float>(i / 15) * 1.2f);
        d.model = glm::translate(Mat4(1.0f), p) * glm::scale(Mat4(1.0f), Vec3(0.6f));
        d.color = Color(0.3f + 0.7f * static_cast<float>(i % 7) / 7.0f, 0.4f,
                        0.8f - 0.1f * static_cast<float>(i % 5));
        list.meshes.push_back(d);
    }
    gfx::MeshDraw ground;
    ground.shape = MeshKind::Plane;
    ground.model = glm::scale(Mat4(1.0f), Vec3(4.0f, 1.0f, 4.0f));
    list.meshes.push_back(ground);
    // A full canvas: a grid of rounded buttons with shadows and labels, a health bar and a title.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col) {
            const float x = 60.0f + static_cast<float>(col) * 250.0f,
                        y = 200.0f + static_cast<float>(row) * 200.0f;
            const CanvasRect rect{{x, y}, {x + 220, y + 160}};
            list.AddQuad({{rect.min + Vec2(8, -8), rect.max + Vec2(8, -8)}, Color(0, 0, 0, 0.4f), 30, 1, ""});
            list.AddQuad({rect, Color(0.95f, 0.8f, 0.3f, 0.9f), 30, 1, ""});
            TextRun base;
            base.size = 44;
            base.color = Color::Black();
            list.AddText({rect, ParseRichText("<b>Level</b> " + std::to_string(row * 4 + col + 1), base)});
        }
    list.AddQuad({{{140, 1800}, {940, 1860}}, Color(0.2f, 0.2f, 0.2f, 1), 30, 1, ""});
    list.AddQuad({{{140, 1800}, {940, 1860}}, Color(0.2f, 0.9f, 0.3f, 1), 30, 0.75f, ""});
    return list;
}

void BM_RenderFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    std::string error;
    Window window;
    WindowConfig config;
    config.vsync = false;
    if (!Window::DisplayAvailable(error) || !window.Open(config, error)) {
        state.SkipWithError(("needs a display: " + error).c_str());
        return;
    }
    gfx::Renderer renderer;
    if (!renderer.Init(FORMHAND_SOURCE_DIR "/assets", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const gfx::DrawList list = MakeScene();
    int w = 0, h = 0;
    window.FramebufferSize(w, h);
    renderer.Render(list, w, h);
    window.Swap();
    for (auto _ : state) {
        renderer.Render(list, w, h);
        window.Swap();
    }
    // The path measured: "x11, llvmpipe (LLVM 15.0.6, 256 bits)" in software GL under a virtual display.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto glGetStringFn = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = glGetStringFn ? glGetStringFn(kGlRenderer) : nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    state.SetLabel(std::string(driver ? driver : "no video driver") + ", " +
                   (gl ? reinterpret_cast<const char*>(gl) : "unknown GL renderer") + ", " +
                   std::to_string(w) + "x" + std::to_string(h));
    state.counters["draw_calls"] = renderer.Stats().drawCalls;
    state.counters["objects"] = renderer.Stats().meshDraws;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
