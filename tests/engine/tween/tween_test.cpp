/*
 * Runs tweens and delayed calls on a live runtime and checks values midway and after the end. Each
 * test starts its tweens, advances the runtime by seconds or steps, then reads the object's
 * transform or what the callbacks recorded.
 */
#include <gtest/gtest.h>

#include "engine/diag/log.h"
#include "engine/tween/tween.h"
#include "tests/support/runtime_fixture.h"

namespace {

using TweenTest = testsupport::RuntimeTest;

TEST_F(TweenTest, TweensEndExactlyOnTheirTargetsAndCallTheirCompletion) {
    engine::SceneObject* o = World().CreateObject("o");
    bool done = false;
    runtime->GetTweens().Move(*o, {3, 0, 0}, 0.5f).OnComplete([&] { done = true; });
    runtime->RunSeconds(0.25);
    const float mid = o->GetTransform().Position().x;
    // A linear ease would stand at exactly 1.5 after 0.25 of 0.5 seconds.
    EXPECT_GT(mid, 1.5f); // the default ease arrives gently: past half way at half time
    EXPECT_FALSE(done);
    runtime->RunSeconds(0.3);
    EXPECT_TRUE(done);
    // Exact equality holds only if the end sets the target itself, with no rounding left over from
    // the steps.
    EXPECT_EQ(o->GetTransform().Position(), engine::Vec3(3, 0, 0));
}

TEST_F(TweenTest, AJumpArcsAndLandsOnItsTarget) {
    engine::SceneObject* o = World().CreateObject("o");
    runtime->GetTweens().Jump(*o, {0, 0, 4}, 1.5f, 1, 1.0f).SetEase(engine::Ease::Linear);
    float highest = 0.0f;
    for (int i = 0; i < 70; ++i) {
        runtime->Step();
        // The height is seen only once per step, so the top of the arc may fall between two
        // samples; hence the tolerance below.
        highest = std::max(highest, o->GetTransform().Position().y);
    }
    EXPECT_NEAR(highest, 1.5f, 0.05f);
    EXPECT_EQ(o->GetTransform().Position(), engine::Vec3(0, 0, 4));
}

TEST_F(TweenTest, RotationsTakeTheShorterWayAndScalesAreUniform) {
    engine::SceneObject* o = World().CreateObject("o");
    // From 350 to 10 is 20 degrees through 0 but 340 the other way, so half way must lie near 0.
    o->GetTransform().SetEulerAngles({0, 350, 0});
    runtime->GetTweens().Rotate(*o, {0, 10, 0}, 0.2f).SetEase(engine::Ease::Linear);
    runtime->RunSeconds(0.1);
    const float yaw = o->GetTransform().EulerAngles().y;
    EXPECT_TRUE(yaw > 355.0f || yaw < 5.0f) << yaw; // through 0, not through 180
    runtime->GetTweens().Scale(*o, 2.0f, 0.1f);
    runtime->RunSeconds(0.3);
    EXPECT_EQ(o->GetTransform().LocalScale(), engine::Vec3(2.0f));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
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

TEST_F(TweenTest, DelayedCallsCountRealTimeAndSurviveGoneObjects) {
    // Counted in scaled time, 0.55 seconds would be only 0.055 and neither call would be due.
    runtime->GetTime().timeScale = 0.1f;
    engine::Handle<engine::SceneObject> gone(World().CreateObject("gone"));
    std::vector<int> order;
    // The later call is queued first, so the expected order follows the delays and not the order
    // of queueing.
    runtime->GetTweens().DelayedCall(1.0f, [&] { order.push_back(2); });
    runtime->GetTweens().DelayedCall(0.5f, [&] {
        // Recorded before the gone object is touched, so the entry stands even though the rest of
        // the callback fails.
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
