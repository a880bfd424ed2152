/*
 * Drives one component's routines through the real runtime: a scaled wait is timed in game time, a
 * per-frame routine is stopped by id, and a pending one disappears with its destroyed owner.
 */
#include <gtest/gtest.h>

#include "engine/routine/routine.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Waiter;
using RoutineTest = testsupport::RuntimeTest;

TEST_F(RoutineTest, RoutinesWaitInGameTimeAndEndWithTheirComponent) {
    auto* w = World().CreateObject("w")->AddComponent<Waiter>();
    runtime->GetTime().timeScale = 0.5f;
    w->StartRoutine(w->Run(0.5f));
    ASSERT_EQ(w->marks.size(), 1u); // ran at once up to its first wait
    runtime->RunSeconds(0.9);       // 0.45 s of game time
    EXPECT_EQ(w->marks.size(), 1u);
    // The frame limit ends the loop if the second mark never comes.
    while (w->marks.size() < 2 && runtime->GetTime().frameCount < 200)
        runtime->Step();
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_GE(w->marks[1] - w->marks[0], 0.5 - 1e-6);
    EXPECT_LT(w->marks[1] - w->marks[0], 0.5 + runtime->GetTime().deltaTime + 1e-6);
    runtime->Step();
    EXPECT_EQ(w->marks.size(), 3u);

    const engine::RoutineId id = w->StartRoutine(w->Forever());
    runtime->RunFrames(3);
    // One tick at the start, then one in each of three frames: 1 + 3 = 4.
    EXPECT_EQ(w->ticks, 4);
    w->StopRoutine(id);
    runtime->RunFrames(3);
    EXPECT_EQ(w->ticks, 4);

    w->StartRoutine(w->Forever());
    World().DestroyImmediate(&w->Owner());
    runtime->RunFrames(3); // the routine went with its component; nothing runs or crashes
    EXPECT_EQ(runtime->GetRoutines().Count(), 0u);
}

} // namespace
