// The cost of the user interface and presentation per frame: pointer events over a screen of many
// elements, the rectangle sync and layout of the late frame, animators and a camera blend.
#include <benchmark/benchmark.h>

#include "app/registration.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"

namespace {

engine::RuntimeConfig Config() {
    app::RegisterAllTypesOrExit("bench_ui");
    engine::Log::SetQuiet(true);
    engine::RuntimeConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand-bench";
    return cfg;
}

// A play screen: a grid of `n` buttons, each an image with a label, and one row laid out by a group.
void BuildScreen(engine::World& world, int n) {
    engine::SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* b = world.CreateObject("Button", canvas);
        // Anchors and pivot share one point, so the button hangs at a fixed offset with a fixed
        // size.
        engine::LayoutRect& r = b->EnsureRect();
        r.anchorMin = r.anchorMax = r.pivot = engine::Vec2(0.0f);
        r.sizeDelta = {100, 60};
        // Ten columns, filled row by row. Button 23 is in column 3 of row 2, at {324, 128}; steps
        // of 108 and 64 leave gaps of 8 and 4 between buttons of 100 by 60.
        r.anchoredPosition = {static_cast<float>((i % 10) * 108), static_cast<float>((i / 10) * 64)};
        b->AddComponent<engine::Image>();
        b->AddComponent<engine::Button>();
        engine::SceneObject* label = world.CreateObject("Label", b);
        label->EnsureRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        label->AddComponent<engine::Text>()->SetText("<b>Go</b>");
    }
    engine::SceneObject* row = world.CreateObject("Row", canvas);
    row->EnsureRect().sizeDelta = {600, 100};
    // The group places the three items below, so they get a size but no position.
    row->AddComponent<engine::HorizontalLayoutGroup>();
    for (int i = 0; i < 3; ++i)
        world.CreateObject("Item", row)->EnsureRect().sizeDelta = {100, 80};
}

// One frame with a drag across the screen: press, move, release in turn.
void BM_PointerFrame(benchmark::State& state) {
    engine::StandardRuntime runtime(Config());
    BuildScreen(runtime.GetWorld(), static_cast<int>(state.range(0)));
    // Steps once before timing, so the work of the first frame on a new screen stays out of the
    // measured loop.
    runtime.Step();
    auto* input = runtime.GetSubsystem<engine::InputSystem>();
    int i = 0;
    const engine::InputEventKind kinds[] = {engine::InputEventKind::PointerDown,
                                            engine::InputEventKind::PointerMove,
                                            engine::InputEventKind::PointerUp};
    // Each iteration is one event and one frame, so the reported time is the mean over presses,
    // moves and releases. The first gesture presses at (0, 0), moves to (37, 53) and releases at
    // (74, 106).
    for (auto _ : state) {
        engine::InputEvent e;
        e.kind = kinds[i % 3];
        // The id stays the same through the gesture, so that the three events belong to one
        // pointer.
        e.pointerId = 1;
        e.position = {static_cast<float>((i * 37) % 1080), static_cast<float>((i * 53) % 700)};
        input->Push(e);
        runtime.Step();
        ++i;
    }
}
// With the row and its items, 20 buttons make 45 objects and 100 buttons make 205.
BENCHMARK(BM_PointerFrame)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// Frames of 20 animated hands and a camera blending between two virtual cameras.
void BM_PresentationFrame(benchmark::State& state) {
    engine::RuntimeConfig cfg = Config();
    // The macro must expand to a string literal, as it is joined to the path at compile time.
    cfg.assetsDir = FORMHAND_SOURCE_DIR "/tests/fixtures/anim";
    engine::StandardRuntime runtime(cfg);
    engine::World& world = runtime.GetWorld();
    // One controller serves all 20 animators; each keeps its own states and parameter values.
    auto* controller = runtime.GetAssets().Load<engine::AnimatorController>("Hand");
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject* hand = world.CreateObject("Hand");
        // The animator looks bones up by their path below the hand, so the names of these children
        // decide which bones of the controller are found.
        engine::SceneObject* model = world.CreateObject("Model", hand);
        world.CreateObject("Finger", model);
        auto* a = hand->AddComponent<engine::Animator>();
        a->SetController(controller);
        animators.push_back(a);
    }
    engine::SceneObject* cam = world.CreateObject("Main Camera");
    cam->AddComponent<engine::Camera>();
    cam->AddComponent<engine::CameraBrain>()->SetBlend(0.5f, "InOutQuad");
    auto* a = world.CreateObject("Running")->AddComponent<engine::VirtualCamera>();
    auto* b = world.CreateObject("Close")->AddComponent<engine::VirtualCamera>();
    a->SetFollow(&animators[0]->Owner());
    b->SetLookAt(&animators[0]->Owner());
    runtime.Step();
    int frame = 0;
    for (auto _ : state) {
        // Flips parameters and camera priority every 30 frames, starting with rock true at frame 0
        // and false at frame 30. In between nothing is set, so an animator whose layers all come
        // to rest in still poses can settle, and the figure averages busy and quiet frames.
        if (frame % 30 == 0) {
            const bool rock = (frame / 30) % 2 == 0;
            for (engine::Animator* an : animators) {
                an->SetBool("rock", rock);
                an->SetBool("idle", !rock);
                an->SetBool("hoping", rock);
            }
            // Only this camera's priority moves, to 20 or 5, while the other keeps the one it
            // started with.
            b->SetPriority(rock ? 20 : 5);
        }
        runtime.Step();
        ++frame;
    }
}
BENCHMARK(BM_PresentationFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
