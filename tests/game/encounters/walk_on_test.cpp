// Walking on after an encounter, on the game's own prefabs: a knock-back carries the hand out of the trigger
// it hit (out of the opponent's duel volume too, from a draw zone), so that walking on enters it again; a
// hand that keeps pushing forward after a passed encounter walks on along its line, past the debris.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"
#include "game/obstacles/obstacle_trigger.h"
#include "tests/game/scene_test.h"

namespace encounterstest {
namespace {

using engine::Vec3;
using formhand::HandStates;
using formhand::InteractionHandler;
using formhand::InteractionTypes;

// A level of a fixture area: an obstacle scene of tests/fixtures/obstacles (the obstacle at z 5, the hand
// at the origin) or the duel arena of tests/fixtures/duels (opponents at z 10), where the hand is placed at
// z 4 in front of the opponent named `opponent`.
struct Level {
    const char* area;
    const char* scene;
    const char* opponent; // null for an obstacle scene
};

class Encounter : public gametest::SceneTest {
protected:
    explicit Encounter(const Level& level) : SceneTest(level.area, level.scene), _level(level) {}
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        hand = player->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(hand, nullptr);
        if (_level.opponent) {
            engine::SceneObject* o = World().FindObject(_level.opponent);
            ASSERT_NE(o, nullptr) << _level.opponent;
            opponent = o->GetComponent<formhand::OpponentBehaviour>();
            ASSERT_NE(opponent, nullptr);
            const Vec3 at = o->GetTransform().Position();
            player->GetTransform().SetPosition({at.x, 0, at.z - 6});
            player->GetTransform().SetEulerAngles(Vec3(0.0f));
        } else {
            obstacle = World().FindFirst<formhand::ObstacleTrigger>();
            ASSERT_NE(obstacle, nullptr);
        }
        runtime->Step();
        ASSERT_EQ(Errors(), "");
    }

    double Now() const { return runtime->GetTime().time; }
    Vec3 HandAt() const { return player->GetTransform().Position(); }
    // The z the encounter stands at: the opponent or the obstacle.
    float EncounterZ() const {
        return (opponent ? opponent->GetTransform() : obstacle->GetTransform()).Position().z;
    }
    void Hold(HandStates form) {
        player->HandFormation->HandState = form;
        World().FindFirst<formhand::MovementJoystick>()->JoystickVector = {0, 1};
    }
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        return testsupport::StepUntil(*runtime, done, seconds);
    }

    // How far the hand's capsule stays from the trigger's volume on the ground plane (both stand upright
    // over the same heights); at most 0 while they overlap.
    float Gap(const engine::Collider& trigger) const {
        const engine::Transform& t = trigger.Object().GetTransform();
        const Vec3 scale = t.LossyScale();
        if (auto* box = dynamic_cast<const engine::BoxCollider*>(&trigger)) {
            const Vec3 local = t.InverseTransformPoint(HandAt());
            const Vec3 half = box->Size() * 0.5f;
            const Vec3 nearest = glm::clamp(local, box->Center() - half, box->Center() + half);
            Vec3 off = (local - nearest) * scale;
            off.y = 0;
            return glm::length(off) - hand->Radius();
        }
        auto* sphere = dynamic_cast<const engine::SphereCollider*>(&trigger);
        Vec3 off = HandAt() - t.TransformPoint(sphere->Center());
        off.y = 0;
        const float radius = sphere->Radius() * std::max({scale.x, scale.y, scale.z});
        return glm::length(off) - radius - hand->Radius();
    }

    engine::Collider& DuelVolume() const { return *opponent->GetComponent<engine::SphereCollider>(); }
    engine::Collider& DrawZone() const {
        engine::Transform* zone = opponent->Owner().GetTransform().Find("DrawZone");
        return *zone->Owner().GetComponent<engine::BoxCollider>();
    }
    engine::Collider& ObstacleVolume() const { return *obstacle->GetComponent<engine::BoxCollider>(); }

    engine::CapsuleCollider* hand = nullptr;
    formhand::OpponentBehaviour* opponent = nullptr;
    formhand::ObstacleTrigger* obstacle = nullptr;

private:
    Level _level;
};

enum class Hit { Obstacle, DrawZone, DuelVolume };

struct KnockBackCase {
    const char* name;
    Level level;
    HandStates form;
    Hit hit;
};

class KnockBack : public Encounter, public ::testing::WithParamInterface<KnockBackCase> {
protected:
    KnockBack() : Encounter(GetParam().level) {}
    engine::Collider& Trigger() const {
        switch (GetParam().hit) {
        case Hit::Obstacle:
            return ObstacleVolume();
        case Hit::DrawZone:
            return DrawZone();
        case Hit::DuelVolume:
            break;
        }
        return DuelVolume();
    }
};

TEST_P(KnockBack, CarriesTheHandOutOfTheTriggerItHitSoThatWalkingOnEntersItAgain) {
    const KnockBackCase& c = GetParam();
    Hold(c.form);
    ASSERT_TRUE(StepUntil([&] { return player->PlayerRigidbody->Velocity().z < -5.0f; }, 8.0))
        << "the hand was never thrown back";
    const double thrown = Now();
    ASSERT_TRUE(StepUntil([] { return !InteractionHandler::InInteraction; }, 2.0));
    // After a lost duel the line-up's own lowering, 1.5 s after the duel began, may end the freeze sooner.
    if (c.hit == Hit::DuelVolume) {
        EXPECT_LE(Now() - thrown, 1.0 + 2.0 / 60.0);
    } else {
        EXPECT_NEAR(Now() - thrown, 1.0, 2.0 / 60.0);
    }
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
    EXPECT_GT(Gap(Trigger()), 0.0f) << "still inside the trigger it hit";
    if (c.hit == Hit::DrawZone) {
        EXPECT_GT(Gap(DuelVolume()), 0.0f) << "still inside the opponent's duel volume";
    }

    // Walking on: the trigger reports the hand again, and the same encounter happens again.
    ASSERT_TRUE(StepUntil([] { return bool(InteractionHandler::InInteraction); }, 4.0))
        << "walking on never reached the trigger again";
    EXPECT_LE(Gap(Trigger()), 0.05f);
    EXPECT_EQ(player->CurremtInteraction.Value(),
              c.hit == Hit::DuelVolume ? InteractionTypes::Opponent_hand : InteractionTypes::None);
    runtime->Step();
    if (c.hit != Hit::DuelVolume) {
        EXPECT_LT(player->PlayerRigidbody->Velocity().z, -5.0f) << "thrown back again";
    }
    EXPECT_EQ(Errors(), "");
}

const Level kWall{"obstacles", "Wall", nullptr};
const Level kRope{"obstacles", "Rope", nullptr};
const Level kSlit{"obstacles", "Slit", nullptr};

INSTANTIATE_TEST_SUITE_P(
    Encounters, KnockBack,
    ::testing::Values(KnockBackCase{"PaperIntoWall", kWall, HandStates::Paper, Hit::Obstacle},
                      KnockBackCase{"RockIntoRope", kRope, HandStates::Rock, Hit::Obstacle},
                      KnockBackCase{"ScissorsIntoSlit", kSlit, HandStates::Scissors, Hit::Obstacle},
                      KnockBackCase{"RockIntoRockDrawZone", Level{"duels", "Arena", "rock"}, HandStates::Rock,
                                    Hit::DrawZone},
                      KnockBackCase{"ScissorsLoseToRock", Level{"duels", "Arena", "rock"},
                                    HandStates::Scissors, Hit::DuelVolume}),
    [](const auto& info) { return std::string(info.param.name); });

struct WalkOnCase {
    const char* name;
    Level level;
    HandStates form;
};

class WalkOn : public Encounter, public ::testing::WithParamInterface<WalkOnCase> {
protected:
    WalkOn() : Encounter(GetParam().level) {}
};

TEST_P(WalkOn, AHandPushingForwardAfterAPassedEncounterWalksOnAlongItsLinePastTheDebris) {
    const WalkOnCase& c = GetParam();
    const float x = HandAt().x;
    Hold(c.form);
    ASSERT_TRUE(StepUntil([] { return bool(InteractionHandler::InInteraction); }, 4.0))
        << "the hand never reached the encounter";
    // A knock-back throws the hand back at 10 units a second; bricks nudging it as they fall are no
    // knock-back.
    const float thrownBack = -5.0f;
    float slowest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            slowest = std::min(slowest, player->PlayerRigidbody->Velocity().z);
            return !InteractionHandler::InInteraction &&
                   player->CurremtInteraction.Value() == InteractionTypes::None;
        },
        8.0))
        << "the encounter never ended";
    EXPECT_GT(slowest, thrownBack) << "knocked back during the encounter";

    const float goal = EncounterZ() + 6.0f;
    bool frozenAgain = false;
    const bool reached = StepUntil(
        [&] {
            slowest = std::min(slowest, player->PlayerRigidbody->Velocity().z);
            frozenAgain = frozenAgain || InteractionHandler::InInteraction;
            return HandAt().z >= goal;
        },
        3.0);
    EXPECT_TRUE(reached) << "stuck at z " << HandAt().z << ", short of " << goal;
    EXPECT_FALSE(frozenAgain) << "another encounter held the hand";
    EXPECT_GT(slowest, thrownBack) << "knocked back";
    EXPECT_NEAR(HandAt().x, x, 0.5f) << "pushed off its line";
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Encounters, WalkOn,
                         ::testing::Values(WalkOnCase{"RockBeatsScissors",
                                                      Level{"duels", "Arena", "scissors"}, HandStates::Rock},
                                           WalkOnCase{"RockThroughWall", kWall, HandStates::Rock},
                                           WalkOnCase{"ScissorsCutRope", kRope, HandStates::Scissors},
                                           WalkOnCase{"PaperThroughSlit", kSlit, HandStates::Paper}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace encounterstest
