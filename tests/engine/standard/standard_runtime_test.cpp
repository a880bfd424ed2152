/*
 * Checks how the runtime is set up and driven from outside. A StandardRuntime on the heap is
 * stepped through a plain callback, as by a platform that owns the loop, and stops being the
 * current runtime once destroyed. The bare Runtime is compared with the standard one, which adds
 * audio, physics, input and UI, but no renderer when headless and not offscreen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/render_subsystem.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/audio.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/ui_system.h"
#include "tests/support/runtime_fixture.h"

namespace standard_runtime_test {

using namespace engine;

// A main loop of the kind a platform that owns the loop runs: a plain function called once a frame with the
// pointer it was given.
void StepFrame(void* argument) {
    // The time step is passed in, so the clock does not depend on how fast the callback is called.
    static_cast<Runtime*>(argument)->Step(1.0f / 60.0f);
}

TEST(StandardRuntime, MadeOnceOnTheHeapItIsSteppedFromACallback) {
    testsupport::TempDir data;
    auto runtime = std::make_unique<StandardRuntime>(testsupport::ConfigFor("tests/fixtures/core", data));
    ASSERT_TRUE(runtime->LoadMainScene());
    void (*callback)(void*) = StepFrame;
    for (int frame = 0; frame < 3; ++frame)
        callback(runtime.get());
    EXPECT_EQ(runtime->GetTime().frameCount, 3u);
    // Three steps of 1/60 s make 0.05 s.
    EXPECT_NEAR(runtime->GetTime().unscaledTime, 3.0 / 60.0, 1e-6);
    EXPECT_EQ(runtime->GetScenes().LoadHistory().front(), "Main");
    EXPECT_TRUE(Runtime::HasCurrent());
    runtime.reset();
    EXPECT_FALSE(Runtime::HasCurrent());
}

TEST(StandardRuntime, TheCoreHasNoSubsystemsAndTheStandardOneHasThemAll) {
    testsupport::TempDir data;
    {
        // Lives only in this block, so it is gone before the standard runtime is made.
        Runtime core(testsupport::ConfigFor("tests/fixtures/core", data));
        EXPECT_EQ(core.GetSubsystem<Subsystem>(), nullptr);
        core.Step();
        EXPECT_EQ(core.GetTime().frameCount, 1u);
    }
    StandardRuntime standard(testsupport::ConfigFor("tests/fixtures/core", data));
    EXPECT_TRUE(standard.Config().headless);
    // Headless and not offscreen: nothing is drawn.
    EXPECT_EQ(standard.GetSubsystem<gfx::RenderSubsystem>(), nullptr);
    EXPECT_NE(standard.GetSubsystem<AudioSystem>(), nullptr);
    EXPECT_NE(standard.GetSubsystem<PhysicsWorld>(), nullptr);
    EXPECT_NE(standard.GetSubsystem<InputSystem>(), nullptr);
    EXPECT_NE(standard.GetSubsystem<UiSystem>(), nullptr);
}

} // namespace standard_runtime_test
