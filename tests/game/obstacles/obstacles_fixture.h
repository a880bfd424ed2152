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
#include "tests/game/scene_test.h"

namespace obstaclestest {

using testsupport::ExpectMarks;
using testsupport::kFrame;
using testsupport::Mark;
inline constexpr double kTolerance = kFrame + 1e-6;

class ObstaclesTest : public gametest::SceneTest {
protected:
    ObstaclesTest() : SceneTest("obstacles") {}
    void SetUp() override {
        SceneTest::SetUp();
        runtime->GetTrace().SetEnabled(true);
    }

    void Load(const std::string& scene) {
        LoadScene(scene);
        if (HasFatalFailure())
            return;
        joystick = World().FindFirst<formhand::MovementJoystick>();
        hand = player->GetComponent<engine::CapsuleCollider>();
        runtime->Step();
        ASSERT_EQ(Errors(), "");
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
        return testsupport::StepUntil(*runtime, done, seconds);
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

    using SceneTest::Marks;
    // The trace events of `category` (or of any category when empty) whose name begins with `prefix`, with
    // their times counted from the first event named `origin`.
    std::vector<Mark> Marks(const std::string& origin, const std::string& prefix,
                            const std::string& category = "") {
        return SceneTest::Marks(origin, {prefix, category});
    }
    std::vector<int> Haptics() {
        std::vector<int> kinds;
        for (const auto& e : runtime->GetTrace().Events())
            if (e.value("name", "") == "haptic")
                kinds.push_back(e["args"]["kind"].get<int>());
        return kinds;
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

    formhand::MovementJoystick* joystick = nullptr;
    engine::CapsuleCollider* hand = nullptr;
};

} // namespace obstaclestest
