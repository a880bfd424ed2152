// Knock-backs and the ground's bounds, on the game's own level kit: draw zones entered together throw the
// hand back once, and whatever pushes the hand, the ground's edges and the barrier at its far end keep it on
// the ground (x from -6 to 6, z from -10 to 200).

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/body.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/game/scene_test.h"

namespace duelstest {
namespace {

using engine::Vec3;
using formhand::HandStates;
using formhand::InteractionHandler;

class GroundTest : public gametest::SceneTest {
protected:
    explicit GroundTest(const char* scene) : SceneTest("duels", scene) {}
    void Place(HandStates form, const Vec3& at) {
        player->HandFormation->HandState = form;
        player->GetTransform().SetPosition(at);
        player->GetTransform().SetEulerAngles(Vec3(0.0f));
        player->PlayerRigidbody->SetVelocity(Vec3(0.0f));
    }
    // Steps `seconds` of frames; false, with a message, once the hand stood off the ground.
    ::testing::AssertionResult StaysOnTheGround(double seconds) {
        for (double t = 0; t < seconds; t += testsupport::kFrame) {
            runtime->Step();
            const Vec3 p = player->GetTransform().Position();
            lowestSpeedZ = std::min(lowestSpeedZ, player->PlayerRigidbody->Velocity().z);
            if (p.x < -6.0f || p.x > 6.0f || p.z < -10.0f || p.z > 200.0f)
                return ::testing::AssertionFailure() << "the hand stands at (" << p.x << ", " << p.z
                                                     << ") at " << runtime->GetTime().time << " s";
        }
        return ::testing::AssertionSuccess();
    }
    float lowestSpeedZ = 0.0f;
};

class Stacked : public GroundTest {
protected:
    Stacked() : GroundTest("Stacked") {}
};

// Twenty rock hands on one spot, the hand walking into them in rock: no duel, twenty draw zones in one step.
TEST_F(Stacked, TwentyDrawZonesInOneStepThrowTheHandBackOnceAndItStaysOnTheGround) {
    Place(HandStates::Rock, {0, 0, 0});
    World().FindFirst<formhand::MovementJoystick>()->JoystickVector = {0, 1};
    EXPECT_TRUE(StaysOnTheGround(3.0));
    // Running at 4 and thrown back by one impulse of 10 on a mass of 1: -6 units a second at the most.
    EXPECT_NEAR(lowestSpeedZ, -6.0f, 0.5f);
}

// A second knock-back while the first acts freezes but adds no impulse; once the freeze fell, the next one
// throws the hand again.
TEST_F(Stacked, AKnockBackActsUntilItsFreezeFalls) {
    Place(HandStates::Idle, {0, 0, 100});
    const auto speed = [&] { return player->PlayerRigidbody->Velocity().z; };
    InteractionHandler::PushPlayerBack(*player);
    InteractionHandler::PushPlayerBack(*player);
    runtime->Step();
    EXPECT_NEAR(speed(), -10.0f, 0.1f);
    for (int frame = 0; frame < 30; ++frame)
        runtime->Step();
    InteractionHandler::PushPlayerBack(*player); // 0.5 s in: the first still acts
    runtime->Step();
    EXPECT_NEAR(speed(), -10.0f, 0.1f);
    while (InteractionHandler::InInteraction)
        runtime->Step();
    player->PlayerRigidbody->SetVelocity(Vec3(0.0f));
    InteractionHandler::PushPlayerBack(*player);
    runtime->Step();
    EXPECT_NEAR(speed(), -10.0f, 0.1f);
}

struct PushCase {
    const char* name;
    Vec3 from;
    Vec3 impulse;
};

class Pushed : public GroundTest, public ::testing::WithParamInterface<PushCase> {
protected:
    Pushed() : GroundTest("Arena") {}
};

TEST_P(Pushed, TheHandStaysOnTheGround) {
    const PushCase& c = GetParam();
    Place(HandStates::Idle, c.from);
    InteractionHandler::InInteraction = true; // the movement step leaves the body alone
    player->PlayerRigidbody->AddImpulse(c.impulse);
    EXPECT_TRUE(StaysOnTheGround(1.0));
}

INSTANTIATE_TEST_SUITE_P(Ground, Pushed,
                         ::testing::Values(PushCase{"Back", {0, 0, 0}, {0, 0, -400}},
                                           PushCase{"Left", {0, 0, 40}, {-400, 0, 0}},
                                           PushCase{"Right", {0, 0, 40}, {400, 0, 0}},
                                           PushCase{"FarEnd", {0, 0, 190}, {0, 0, 400}},
                                           PushCase{"Slanting", {3, 0, 195}, {150, 0, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace duelstest
