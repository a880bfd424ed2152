#include <gtest/gtest.h>

#include "engine/diag/log.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

class Stepper : public engine::Component {
public:
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};

class Waiter : public engine::Component {
public:
    std::vector<double> marks;
    engine::Routine Run(float wait) {
        marks.push_back(engine::GameTime().time);
        co_await engine::WaitSeconds{wait};
        marks.push_back(engine::GameTime().time);
        co_await engine::NextFrame{};
        marks.push_back(engine::GameTime().time);
    }
    engine::Routine Forever() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
    int ticks = 0;
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Stepper, engine::Component>("Formhand.Tests.Time.Stepper", "Formhand.Tests");
    reg.Register<Waiter, engine::Component>("Formhand.Tests.Time.Waiter", "Formhand.Tests");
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
    auto* w = World().CreateObject("w")->AddComponent<Waiter>();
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

TEST_F(TimeTest, RoutinesWaitInGameTimeAndEndWithTheirComponent) {
    auto* w = World().CreateObject("w")->AddComponent<Waiter>();
    runtime->GetTime().timeScale = 0.5f;
    w->StartRoutine(w->Run(0.5f));
    ASSERT_EQ(w->marks.size(), 1u); // ran at once up to its first wait
    runtime->RunSeconds(0.9);       // 0.45 s of game time
    EXPECT_EQ(w->marks.size(), 1u);
    while (w->marks.size() < 2 && runtime->GetTime().frameCount < 200)
        runtime->Step();
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_GE(w->marks[1] - w->marks[0], 0.5 - 1e-6);
    EXPECT_LT(w->marks[1] - w->marks[0], 0.5 + runtime->GetTime().deltaTime + 1e-6);
    runtime->Step();
    EXPECT_EQ(w->marks.size(), 3u);

    const engine::RoutineId id = w->StartRoutine(w->Forever());
    runtime->RunFrames(3);
    EXPECT_EQ(w->ticks, 4);
    w->StopRoutine(id);
    runtime->RunFrames(3);
    EXPECT_EQ(w->ticks, 4);

    w->StartRoutine(w->Forever());
    World().DestroyImmediate(&w->Owner());
    runtime->RunFrames(3); // the routine went with its component; nothing runs or crashes
    EXPECT_EQ(runtime->GetRoutines().Count(), 0u);
}

TEST_F(TimeTest, TweensEndExactlyOnTheirTargetsAndCallTheirCompletion) {
    engine::SceneObject* o = World().CreateObject("o");
    bool done = false;
    runtime->GetTweens().Move(*o, {3, 0, 0}, 0.5f).OnComplete([&] { done = true; });
    runtime->RunSeconds(0.25);
    const float mid = o->GetTransform().Position().x;
    EXPECT_GT(mid, 1.5f); // the default ease arrives gently: past half way at half time
    EXPECT_FALSE(done);
    runtime->RunSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->GetTransform().Position(), engine::Vec3(3, 0, 0));
}

TEST_F(TimeTest, AJumpArcsAndLandsOnItsTarget) {
    engine::SceneObject* o = World().CreateObject("o");
    runtime->GetTweens().Jump(*o, {0, 0, 4}, 1.5f, 1, 1.0f).SetEase(engine::Ease::Linear);
    float highest = 0.0f;
    for (int i = 0; i < 70; ++i) {
        runtime->Step();
        highest = std::max(highest, o->GetTransform().Position().y);
    }
    EXPECT_NEAR(highest, 1.5f, 0.05f);
    EXPECT_EQ(o->GetTransform().Position(), engine::Vec3(0, 0, 4));
}

TEST_F(TimeTest, RotationsTakeTheShorterWayAndScalesAreUniform) {
    engine::SceneObject* o = World().CreateObject("o");
    o->GetTransform().SetEulerAngles({0, 350, 0});
    runtime->GetTweens().Rotate(*o, {0, 10, 0}, 0.2f).SetEase(engine::Ease::Linear);
    runtime->RunSeconds(0.1);
    const float yaw = o->GetTransform().EulerAngles().y;
    EXPECT_TRUE(yaw > 355.0f || yaw < 5.0f) << yaw; // through 0, not through 180
    runtime->GetTweens().Scale(*o, 2.0f, 0.1f);
    runtime->RunSeconds(0.3);
    EXPECT_EQ(o->GetTransform().LocalScale(), engine::Vec3(2.0f));
}

TEST_F(TimeTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
    engine::SceneObject* o = World().CreateObject("o");
    bool called = false;
    runtime->GetTweens().Move(*o, {1, 0, 0}, 0.5f).OnComplete([&] { called = true; });
    runtime->Step();
    World().DestroyImmediate(o);
    engine::LogCapture log;
    runtime->RunSeconds(1.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(runtime->GetTweens().ActiveTweens(), 0u);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
}

TEST_F(TimeTest, DelayedCallsCountRealTimeAndSurviveGoneObjects) {
    runtime->GetTime().timeScale = 0.1f;
    engine::Handle<engine::SceneObject> gone(World().CreateObject("gone"));
    std::vector<int> order;
    runtime->GetTweens().DelayedCall(1.0f, [&] { order.push_back(2); });
    runtime->GetTweens().DelayedCall(0.5f, [&] {
        order.push_back(1);
        gone->SetName("x"); // its object went away: logged, not a crash
    });
    World().DestroyImmediate(gone.Get());
    engine::LogCapture log;
    runtime->RunSeconds(0.55);
    EXPECT_EQ(order, std::vector<int>{1});
    runtime->RunSeconds(0.5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
}

} // namespace
