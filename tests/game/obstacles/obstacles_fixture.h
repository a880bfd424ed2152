#pragma once
// Levels of tests/fixtures/obstacles: the level kit beside one obstacle (the wall, a rope of 8 or of 7
// elements, the slit, a destroyer volume) or walls locking buttons. Static state is reset before each case;
// the engine's clock is stepped frame by frame, and sequences are read back from the trace as timelines.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/physics/collider.h"
#include "game/cameras/camera_controller.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/game/timeline.h"
#include "tests/support/runtime_fixture.h"

namespace obstaclestest {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr double kTolerance = kFrame + 1e-6;

struct Mark {
    std::string name;
    double time; // seconds after the mark the timeline is counted from
};

class ObstaclesTest : public testsupport::RuntimeTest {
protected:
    ObstaclesTest() : RuntimeTest("obstacles") {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetScenes().ReadBuildList();
        runtime->GetTrace().SetEnabled(true);
    }

    void Load(const std::string& scene) {
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow(scene)) << Errors();
        FindPlayer();
        runtime->Step();
        ASSERT_EQ(Errors(), "");
    }
    void FindPlayer() {
        player = World().FindFirst<formhand::Player>();
        ASSERT_NE(player, nullptr);
        joystick = World().FindFirst<formhand::MovementJoystick>();
        hand = player->GetComponent<engine::CapsuleCollider>();
    }

    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Texts(engine::LogLevel::Error))
            out += line + "\n";
        return out;
    }
    double Now() const { return runtime->GetTime().time; }
    engine::SceneObject& Object(const std::string& name) {
        engine::SceneObject* o = World().FindObject(name);
        if (!o)
            throw std::runtime_error("no object named " + name);
        return *o;
    }

    // The hand takes the form and runs along +z (or the joystick's direction).
    void Run(formhand::HandStates form, engine::Vec2 direction = {0, 1}) {
        player->HandFormation->HandState = form;
        joystick->JoystickVector = direction;
    }
    // Steps frames until `done` holds; false after `seconds` without it.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        return gametest::StepUntil(*runtime, done, seconds);
    }
    // Steps frames for `seconds`, calling `each` after every frame with the time since the call.
    void StepFor(double seconds, const std::function<void(double)>& each = {}) {
        const double start = Now();
        while (Now() - start < seconds - 1e-9) {
            runtime->Step();
            if (each)
                each(Now() - start);
        }
    }

    // The trace events of `category` (or of any category when empty) whose name begins with `prefix`, with
    // their times counted from the first event named `origin`.
    std::vector<Mark> Marks(const std::string& origin, const std::string& prefix,
                            const std::string& category = "") {
        double zero = -1;
        std::vector<Mark> out;
        for (const auto& e : runtime->GetTrace().Events()) {
            const std::string name = e.value("name", "");
            const double t = e.value("ts", 0.0) / 1e6;
            if (zero < 0 && name == origin)
                zero = t;
            if (zero >= 0 && name.rfind(prefix, 0) == 0 &&
                (category.empty() || e.value("cat", "") == category))
                out.push_back({name, t - zero});
        }
        return out;
    }
    std::vector<int> Haptics() {
        std::vector<int> kinds;
        for (const auto& e : runtime->GetTrace().Events())
            if (e.value("name", "") == "haptic")
                kinds.push_back(e["args"]["kind"].get<int>());
        return kinds;
    }
    static void ExpectMarks(const std::vector<Mark>& actual, const std::vector<Mark>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].name, expected[i].name) << "mark " << i;
            EXPECT_NEAR(actual[i].time, expected[i].time, kTolerance) << actual[i].name;
        }
    }
    static void ExpectNear(const engine::Vec3& a, const engine::Vec3& b, float tolerance,
                           const std::string& what) {
        EXPECT_LT(glm::distance(a, b), tolerance)
            << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y
            << ", " << b.z << ")";
    }
    // The angle in degrees between the hand's forward axis and the flat direction to `point`.
    double FacingError(const engine::Vec3& point) const {
        const engine::Vec3 p = player->GetTransform().Position();
        engine::Vec3 to = point - p;
        to.y = 0;
        const engine::Vec3 f = player->GetTransform().Forward();
        return glm::degrees(
            std::acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(f)), -1.0f, 1.0f)));
    }

    engine::LogCapture log;
    formhand::Player* player = nullptr;
    formhand::MovementJoystick* joystick = nullptr;
    engine::CapsuleCollider* hand = nullptr;
};

} // namespace obstaclestest
