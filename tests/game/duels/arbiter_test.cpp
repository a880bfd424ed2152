// Deciding a duel, lining the hands up, knocking the player back, and what the opponents, their draw zones
// and the tutorial hands do when the player's hand walks into them.
#include "engine/core/scene_object.h"
#include "tests/game/duels/duels_fixture.h"

namespace duelstest {
namespace {

enum class Winner { None, Player, Opponent };

struct DuelCase {
    HandStates player;
    const char* opponent; // the arena's opponent of that form
    Winner winner;
};

std::string CaseName(const DuelCase& c) {
    return std::string(formhand::HandStateName(c.player)) + "Against" + c.opponent;
}

class WinnerTable : public DuelsTest, public ::testing::WithParamInterface<DuelCase> {};

TEST_P(WinnerTable, DecidesStartsAndMarksTheDuelOnlyWhenThereIsAWinner) {
    const DuelCase& c = GetParam();
    OpponentBehaviour& opponent = Opponent(c.opponent);
    const Vec3 at = opponent.GetTransform().Position();
    PlacePlayer(c.player, at.x, at.z - 3);
    const engine::Quat playerTurn = player->GetTransform().Rotation();
    const engine::Quat opponentTurn = opponent.GetTransform().Rotation();

    const auto [winner, loser] = InteractionHandler::CheckInteractionWinner(*player, opponent);
    const bool won = InteractionHandler::InteractPlayerAndOpponent(*player, opponent);

    EXPECT_EQ(won, c.winner == Winner::Player);
    switch (c.winner) {
    case Winner::None:
        EXPECT_TRUE(winner.IsEmpty() && loser.IsEmpty());
        break;
    case Winner::Player:
        EXPECT_EQ(winner.Get(), player);
        EXPECT_EQ(loser.Get(), &opponent);
        break;
    case Winner::Opponent:
        EXPECT_EQ(winner.Get(), &opponent);
        EXPECT_EQ(loser.Get(), player);
        break;
    }
    const bool duel = c.winner != Winner::None;
    EXPECT_EQ(player->CurremtInteraction.Value(),
              duel ? InteractionTypes::Opponent_hand : InteractionTypes::None);
    EXPECT_EQ(static_cast<bool>(InteractionHandler::InInteraction), duel);
    if (duel) {
        // Lined up: each hand faces the other.
        EXPECT_NEAR(player->GetTransform().Forward().z, 1.0f, 1e-4f);
        EXPECT_NEAR(opponent.GetTransform().Forward().z, -1.0f, 1e-4f);
    } else {
        EXPECT_EQ(player->GetTransform().Rotation(), playerTurn);
        EXPECT_EQ(opponent.GetTransform().Rotation(), opponentTurn);
    }
}

constexpr auto P = Winner::Player;
constexpr auto O = Winner::Opponent;
constexpr auto N = Winner::None;
INSTANTIATE_TEST_SUITE_P(
    Duels, WinnerTable,
    ::testing::Values(DuelCase{HandStates::Idle, "idle", N}, DuelCase{HandStates::Idle, "rock", N},
                      DuelCase{HandStates::Idle, "paper", N}, DuelCase{HandStates::Idle, "scissors", N},
                      DuelCase{HandStates::Rock, "idle", N}, DuelCase{HandStates::Rock, "rock", N},
                      DuelCase{HandStates::Rock, "paper", O}, DuelCase{HandStates::Rock, "scissors", P},
                      DuelCase{HandStates::Paper, "idle", N}, DuelCase{HandStates::Paper, "rock", P},
                      DuelCase{HandStates::Paper, "paper", N}, DuelCase{HandStates::Paper, "scissors", O},
                      DuelCase{HandStates::Scissors, "idle", N}, DuelCase{HandStates::Scissors, "rock", O},
                      DuelCase{HandStates::Scissors, "paper", P},
                      DuelCase{HandStates::Scissors, "scissors", N}),
    [](const auto& info) { return CaseName(info.param); });

TEST_F(DuelsTest, TheLineUpFreezesForOneAndAHalfSeconds) {
    PlacePlayer(HandStates::Rock, 4.5f, 7);
    const auto timeline = Record<bool>(
        2.0, [] { return static_cast<bool>(InteractionHandler::InInteraction); },
        {{0.0, [&] { InteractionHandler::InteractPlayerAndOpponent(*player, Opponent("scissors")); }}});
    testsupport::ExpectTimeline<bool>(timeline, {{0.0, true}, {1.5, false}});
}

TEST_F(DuelsTest, AHandInAnotherEncounterStartsNoDuelWhateverTheForms) {
    PlacePlayer(HandStates::Rock, 4.5f, 7);
    player->CurremtInteraction = InteractionTypes::Wall;
    EXPECT_FALSE(InteractionHandler::InteractPlayerAndOpponent(*player, Opponent("scissors")));
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::Wall);
    EXPECT_FALSE(InteractionHandler::InInteraction);
}

TEST_F(DuelsTest, AKnockBackThrowsTheHandBackFromWhereItFacesAndFreezesForASecond) {
    PlacePlayer(HandStates::Rock, 0, 0);
    player->GetTransform().SetEulerAngles({0, 90, 0}); // facing +x
    const auto timeline =
        Record<bool>(1.5, [] { return static_cast<bool>(InteractionHandler::InInteraction); },
                     {{0.0, [&] { InteractionHandler::PushPlayerBack(*player); }}});
    testsupport::ExpectTimeline<bool>(timeline, {{0.0, true}, {1.0, false}});
    runtime->Step();
    // The impulse of 10 on a body of mass 1, slowed by its drag since.
    EXPECT_LT(player->GetTransform().Position().x, -1.0f);
    EXPECT_NEAR(player->GetTransform().Position().z, 0.0f, 1e-3f);
}

// The player's hand steered along +z into an opponent of the arena.
struct WalkCase {
    const char* name;
    HandStates form;
    const char* opponent;
    float height;
    bool duel;      // CurremtInteraction became Opponent_hand
    bool knockBack; // thrown back by the draw zone, the opponent turned towards it
};

class WalkInto : public DuelsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkInto, StartsADuelOrIsKnockedBackByTheDrawZone) {
    const WalkCase& c = GetParam();
    OpponentBehaviour& opponent = Opponent(c.opponent);
    const Vec3 at = opponent.GetTransform().Position();
    PlacePlayer(c.form, at.x, at.z - 3);
    player->GetTransform().SetPosition({at.x, c.height, at.z - 3});
    Steer({0, 1});
    bool duel = false;
    bool thrown = false;
    float facing = 0.0f; // how straight the opponent faces the hand when it is thrown back
    for (int frame = 0; frame < 72; ++frame) {
        runtime->Step();
        duel |= player->CurremtInteraction.Value() == InteractionTypes::Opponent_hand;
        if (!thrown && player->PlayerRigidbody->Velocity().z < -2.0f) {
            thrown = true;
            const Vec3 toPlayer = player->GetTransform().Position() - opponent.GetTransform().Position();
            facing = glm::dot(glm::normalize(toPlayer), opponent.GetTransform().Forward());
        }
    }
    EXPECT_EQ(duel, c.duel);
    EXPECT_EQ(thrown, c.knockBack);
    if (c.knockBack) {
        EXPECT_GT(facing, 0.99f);
    }
    // Beaten, an opponent retires; the idle one never was active.
    EXPECT_EQ(opponent.IsActive, std::string(c.opponent) != "idle" && !c.duel);
}

INSTANTIATE_TEST_SUITE_P(
    Duels, WalkInto,
    ::testing::Values(
        WalkCase{"RockIntoScissorsDuels", HandStates::Rock, "scissors", 0.0f, true, false},
        WalkCase{"RockIntoScissorsJustBelowTheLimitDuels", HandStates::Rock, "scissors", 0.49f, true, false},
        WalkCase{"RockOverScissorsAtTheLimitIsTurnedBack", HandStates::Rock, "scissors", 0.5f, false, true},
        WalkCase{"RockIntoRockIsTurnedBack", HandStates::Rock, "rock", 0.0f, false, true},
        WalkCase{"RockIntoIdleIsTurnedBack", HandStates::Rock, "idle", 0.0f, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuelsTest, AnIdleOpponentIsInactiveFromCreationAndTheOthersShowTheirForm) {
    EXPECT_FALSE(Opponent("idle").IsActive);
    for (const char* name : {"rock", "paper", "scissors"}) {
        EXPECT_TRUE(Opponent(name).IsActive) << name;
        EXPECT_TRUE(Opponent(name).HandFormation->AnimationHandler->GetAnimator()->GetBool(name)) << name;
    }
}

TEST_F(DuelsTest, ATutorialHandGoesOnlyWhenEnteredInItsOwnForm) {
    const auto present = [&] { return World().FindObject("tutorialScissors") != nullptr; };
    const auto walkThrough = [&](HandStates form) {
        PlacePlayer(form, 3, 17);
        Steer({0, 1});
        runtime->RunFrames(60);
        Steer({0, 0});
    };
    walkThrough(HandStates::Paper);
    EXPECT_TRUE(present());
    // Switching while inside removes nothing: only entering counts.
    player->HandFormation->ChangeHandState(HandStates::Scissors);
    runtime->RunFrames(10);
    EXPECT_TRUE(present());
    walkThrough(HandStates::Scissors);
    EXPECT_FALSE(present());
    EXPECT_NE(World().FindObject("tutorialPaper"), nullptr);
}

} // namespace
} // namespace duelstest
