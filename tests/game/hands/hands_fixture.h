#pragma once
// The hands scene of tests/fixtures/hands: a player hand with its joystick, health bar and end screens, and
// two crowned key opponents. Static state is reset before each case; the engine's clock is stepped frame by
// frame and what a sample reads is recorded as a timeline of changes.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/test_registration.h"
#include "engine/anim/animator.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "game/hands/abstract_hand.h"
#include "game/hands/color_changer.h"
#include "game/hands/health_system.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/support/runtime_fixture.h"

namespace handstest {

// A plain opponent hand for the fixtures.
class TestOpponent : public formhand::AbstractHand {};
inline const bool g_testOpponentRegistered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<TestOpponent, formhand::AbstractHand>("Formhand.Tests.TestOpponent", "Formhand.Tests");
});

template <class T>
struct Change {
    double time; // seconds since the recording began
    T value;
};

inline constexpr double kFrame = 1.0 / 60.0;

class HandsTest : public testsupport::RuntimeTest {
protected:
    HandsTest() : RuntimeTest("hands") {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->Scenes().ReadBuildList();
        ASSERT_TRUE(runtime->Scenes().LoadSceneNow("Hands")) << Errors();
        player = World().FindFirst<formhand::Player>();
        ASSERT_NE(player, nullptr);
        form = player->HandFormation.Get();
        animator = player->GetComponent<engine::Animator>();
        colors = player->GetComponent<formhand::ColorChanger>();
        joystick = World().FindFirst<formhand::MovementJoystick>();
        health = World().FindFirst<formhand::HealthSystem>();
        palm = World().FindObject("Palm")->GetComponent<engine::MeshRenderer>();
        runtime->Step();
        ASSERT_EQ(Errors(), "");
    }

    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Texts(engine::LogLevel::Error))
            out += line + "\n";
        return out;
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

    // Steps whole frames for `seconds`, calling `at` (when given) once the clock has passed each of its
    // moments, and records every change of `sample`, the first value at time 0.
    template <class T>
    std::vector<Change<T>> Record(double seconds, const std::function<T()>& sample,
                                  std::vector<std::pair<double, std::function<void()>>> at = {}) {
        const double start = Now();
        std::vector<Change<T>> out;
        size_t next = 0;
        auto take = [&] {
            const T v = sample();
            if (out.empty() || !(out.back().value == v))
                out.push_back({Now() - start, v});
        };
        while (next < at.size() && at[next].first <= 0)
            at[next++].second();
        take();
        while (Now() - start < seconds) {
            runtime->Step();
            while (next < at.size() && Now() - start >= at[next].first - 1e-9)
                at[next++].second();
            take();
        }
        return out;
    }

    template <class T>
    static void ExpectTimeline(const std::vector<Change<T>>& actual, const std::vector<Change<T>>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].time, expected[i].time, kFrame + 1e-6) << "change " << i;
            EXPECT_EQ(actual[i].value, expected[i].value) << "change " << i;
        }
    }

    engine::LogCapture log;
    formhand::Player* player = nullptr;
    formhand::HandFormationHandler* form = nullptr;
    engine::Animator* animator = nullptr;
    formhand::ColorChanger* colors = nullptr;
    formhand::MovementJoystick* joystick = nullptr;
    formhand::HealthSystem* health = nullptr;
    engine::MeshRenderer* palm = nullptr;
};

} // namespace handstest
