#pragma once
// The hands scene of tests/fixtures/hands: a player hand with its joystick, health bar and end screens, and
// two crowned key opponents. Static state is reset before each case; the engine's clock is stepped frame by
// frame and what a sample reads is recorded as a timeline of changes.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "game/hands/abstract_hand.h"
#include "game/hands/color_changer.h"
#include "game/hands/health_system.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/game/scene_test.h"
#include "tests/support/runtime_fixture.h"

namespace handstest {

using testsupport::Change;
using testsupport::kFrame;

class HandsTest : public gametest::SceneTest {
protected:
    HandsTest() : SceneTest("hands", "Hands") {}
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        form = player->HandFormation.Get();
        animator = player->GetComponent<engine::Animator>();
        colors = player->GetComponent<formhand::ColorChanger>();
        joystick = World().FindFirst<formhand::MovementJoystick>();
        health = World().FindFirst<formhand::HealthSystem>();
        palm = World().FindObject("Palm")->GetComponent<engine::MeshRenderer>();
        runtime->Step();
        ASSERT_EQ(Errors(), "");
    }

    double Now() const { return runtime->GetTime().time; }
    bool Param(const char* name) const { return animator->GetBool(name); }
    engine::SceneObject& Object(const char* name) {
        engine::SceneObject* o = World().FindObject(name);
        if (!o)
            throw std::runtime_error(std::string("no object named ") + name);
        return *o;
    }
    bool Shown(const char* name) {
        bool active = false;
        World().ForEachObject(true, [&](engine::SceneObject& o) {
            if (o.Name() == name)
                active = o.ActiveSelf();
            return o.Name() != name;
        });
        return active;
    }

    template <class T>
    static void ExpectTimeline(const std::vector<Change<T>>& actual, const std::vector<Change<T>>& expected) {
        testsupport::ExpectTimeline(actual, expected);
    }

    formhand::HandFormationHandler* form = nullptr;
    engine::Animator* animator = nullptr;
    formhand::ColorChanger* colors = nullptr;
    formhand::MovementJoystick* joystick = nullptr;
    formhand::HealthSystem* health = nullptr;
    engine::MeshRenderer* palm = nullptr;
};

} // namespace handstest
