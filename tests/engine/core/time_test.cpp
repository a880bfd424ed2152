#include <gtest/gtest.h>

#include "engine/routine/routine.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

class Stepper : public engine::Component {
public:
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Stepper, engine::Component>("Formhand.Tests.Time.Stepper", "Formhand.Tests");
});

// Counts the frame starts it sees, as the window's subsystem sees its events.
class FrameStartCounter : public engine::Subsystem {
public:
    const char* Name() const override { return "frame start counter"; }
    void FrameStart() override { ++starts; }
    int starts = 0;
};

using TimeTest = testsupport::RuntimeTest;

// A paused runtime (the window minimised) keeps to frame starts: no time, no frame, no step, no routine
// passes, and play goes on from exactly where it stopped.
TEST_F(TimeTest, APausedRuntimeStandsStillAndResumesWhereItWas) {
    auto* s = World().CreateObject("s")->AddComponent<Stepper>();
    auto* w = World().CreateObject("w")->AddComponent<coretest::Waiter>();
    w->StartRoutine(w->Forever());
    auto* counter = runtime->AddSubsystem(std::make_unique<FrameStartCounter>());
    runtime->RunFrames(30);
    const engine::Time before = runtime->GetTime();
    const int steps = s->steps, ticks = w->ticks;
    runtime->SetPaused(true);
    runtime->RunFrames(120);
    for (int i = 0; i < 10; ++i)
        runtime->Step(0.1f);
    EXPECT_EQ(counter->starts, 30 + 130) << "the window still sees its events";
    EXPECT_EQ(runtime->GetTime().frameCount, before.frameCount);
    EXPECT_EQ(runtime->GetTime().time, before.time);
    EXPECT_EQ(runtime->GetTime().unscaledTime, before.unscaledTime);
    EXPECT_EQ(s->steps, steps);
    EXPECT_EQ(w->ticks, ticks);
    runtime->SetPaused(false);
    runtime->RunFrames(30);
    EXPECT_EQ(runtime->GetTime().frameCount, 60u);
    EXPECT_NEAR(runtime->GetTime().time, 1.0, 1e-5);
    EXPECT_NEAR(runtime->GetTime().unscaledTime, 1.0, 1e-5);
    EXPECT_EQ(s->steps, 50);
    EXPECT_EQ(w->ticks, ticks + 30);
}

TEST_F(TimeTest, FixedPhysicsStepsFollowGameTime) {
    auto* s = World().CreateObject("s")->AddComponent<Stepper>();
    runtime->RunFrames(60); // one second at 60 frames per second
    EXPECT_EQ(s->steps, 50);
    EXPECT_EQ(runtime->GetTime().frameCount, 60u);
    runtime->GetTime().timeScale = 0.0f;
    runtime->RunFrames(60);
    EXPECT_EQ(s->steps, 50); // a paused game takes no steps
    EXPECT_NEAR(runtime->GetTime().unscaledTime, 2.0, 1e-5);
    EXPECT_NEAR(runtime->GetTime().time, 1.0, 1e-5);
}

} // namespace
