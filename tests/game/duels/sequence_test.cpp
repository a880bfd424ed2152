// The duels as the player plays them: the hand walks into an opponent and the
// win or the loss sequence plays; timelines count from the frame the duel
// started.
#include "engine/diag/trace.h"
#include "engine/fx/particle_burst.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/destruction.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/sequence/sequence.h"
#include "game/cameras/camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/hands/health_system.h"
#include "tests/game/duels/duels_fixture.h"

namespace duelstest {
namespace {

using formhand::CameraController;

class DuelSequenceTest : public DuelsTest {
protected:
    // Walks the hand in `form` along +z into the opponent until the duel starts;
    // then lets go of the joystick.
    void WalkIntoDuel(HandStates form, const std::string& opponent) {
        const Vec3 at = Opponent(opponent).GetTransform().Position();
        PlacePlayer(form, at.x, at.z - 3);
        Steer({0, 1});
        for (int frame = 0; frame < 120 && player->CurremtInteraction.Value() == InteractionTypes::None;
             ++frame)
            runtime->Step();
        Steer({0, 0});
        ASSERT_EQ(player->CurremtInteraction.Value(), InteractionTypes::Opponent_hand);
    }
    bool CloseUp() const {
        return CameraController::interactionCamera->Priority() == CameraController::kLivePriority;
    }
    bool Broken(const std::string& opponent) {
        return Opponent(opponent).DestractableModel->GetComponent<engine::Breakable>()->IsBroken();
    }
    InteractionTypes Interaction() const { return player->CurremtInteraction.Value(); }
    // The time since `from` of the first trace event whose name begins with `name` (and of that kind, for
    // haptics) at or after `from`; -1 if none.
    double MarkTime(const std::string& name, int kind, double from) {
        return testsupport::FirstTime(Marks(from, {name, "", kind}));
    }
    float HP() const { return player->GetHealthSystem()->CurrentHP(); }
};

TEST_F(DuelSequenceTest, ARockWinClosesInBreaksTheScissorsAndHandsTheHandBack) {
    WalkIntoDuel(HandStates::Rock, "scissors");
    const double start = Now();
    const auto camera = Record<bool>(2.0, [&] { return CloseUp(); });
    testsupport::ExpectTimeline<bool>(camera, {{0.0, false}, {0.35, true}, {1.25, false}});
    EXPECT_NEAR(MarkTime("haptic", formhand::HapticKinds::LightImpact, start), 0.65, kFrame + 1e-6);
    EXPECT_NEAR(MarkTime("CurremtInteraction None", -1, start), 1.25, kFrame + 1e-6);
    EXPECT_NEAR(MarkTime("PlayerWinInteraction: 5: recover", -1, start), 1.25, kFrame + 1e-6);
    EXPECT_TRUE(Broken("scissors"));
    EXPECT_FALSE(Opponent("scissors").IsActive);
    EXPECT_FALSE(Opponent("scissors").Circle->ActiveSelf());
    for (const engine::Collider* c : Opponent("scissors").Owner().GetComponents<engine::Collider>())
        EXPECT_FALSE(c->IsTrigger() && c->Enabled()) << "a retired opponent's trigger volume is off";
    for (const engine::Collider* c : Opponent("rock").Owner().GetComponents<engine::Collider>())
        EXPECT_TRUE(!c->IsTrigger() || c->Enabled()) << "the opponent still to beat keeps its own";
    ASSERT_EQ(player->KeyOpponents.size(), 1u); // the rock is left
    EXPECT_EQ(player->KeyOpponents[0].Get(), &Opponent("rock"));
}

TEST_F(DuelSequenceTest, TheBombGoesOffAtAbout085AndThePiecesGreyAt15) {
    WalkIntoDuel(HandStates::Rock, "scissors");
    engine::SceneObject& piece = Opponent("scissors").DestractableModel->GetTransform().ChildObject(0);
    auto* renderer = piece.GetComponent<engine::MeshRenderer>();
    const auto timeline = Record<std::pair<bool, bool>>(2.5, [&] {
        return std::pair{Broken("scissors"), renderer->GetColor() == engine::Color(0.5f, 0.5f, 0.5f, 1.0f)};
    });
    testsupport::ExpectTimeline<std::pair<bool, bool>>(
        timeline, {{0.0, {false, false}}, {0.85, {true, false}}, {1.5, {true, true}}});
    // Every piece broke off as a loose body and came to rest on the ground, grey.
    runtime->RunFrames(180);
    auto* breakable = Opponent("scissors").DestractableModel->GetComponent<engine::Breakable>();
    for (engine::SceneObject* p : breakable->Pieces()) {
        EXPECT_TRUE(breakable->IsBroken(*p)) << p->Name();
        const auto* body = p->GetComponent<engine::Body>();
        ASSERT_NE(body, nullptr) << p->Name();
        EXPECT_LT(glm::length(body->Velocity()), 0.05f) << p->Name();
        EXPECT_LT(p->GetTransform().Position().y, 1.0f) << p->Name();
        EXPECT_EQ(p->GetComponent<engine::MeshRenderer>()->GetColor(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f))
            << p->Name();
    }
}

TEST_F(DuelSequenceTest, APaperWinSwellsTheHandAndLeavesTheOpponentShrunk) {
    WalkIntoDuel(HandStates::Paper, "rock");
    std::vector<std::pair<float, float>> scales; // (hand, opponent) at 0.35, 0.55, 0.9 and 2.0 s
    const auto sample = [&] {
        scales.emplace_back(player->GetTransform().LocalScale().x,
                            Opponent("rock").GetTransform().LocalScale().x);
    };
    const auto interaction = Record<InteractionTypes>(
        2.0, [&] { return Interaction(); }, {{0.35, sample}, {0.55, sample}, {0.9, sample}, {2.0, sample}});
    testsupport::ExpectTimeline<InteractionTypes>(
        interaction, {{0.0, InteractionTypes::Opponent_hand}, {0.75, InteractionTypes::None}});
    ASSERT_EQ(scales.size(), 4u);
    EXPECT_NEAR(scales[0].first, 1.25f, 0.02f);
    EXPECT_NEAR(scales[1].second, 0.4f, 0.02f);
    EXPECT_NEAR(scales[2].first, 1.0f, 0.02f);
    EXPECT_NEAR(scales[3].second, 0.4f, 1e-4f);
    EXPECT_TRUE(Broken("rock"));
}

TEST_F(DuelSequenceTest, BeatingTheLastKeyOpponentWinsBeforeTheHandIsFreed) {
    player->KeyOpponents = {engine::Handle<OpponentBehaviour>(Opponent("scissors"))};
    WalkIntoDuel(HandStates::Rock, "scissors");
    const double start = Now();
    runtime->RunFrames(120);
    const double win = MarkTime("haptic", formhand::HapticKinds::Success, start);
    const double freed = MarkTime("CurremtInteraction None", -1, start);
    ASSERT_GT(win, 0);
    EXPECT_NEAR(win, 1.25, kFrame + 1e-6);
    EXPECT_EQ(win, freed);
    // Same moment: the success pulse is traced first.
    const auto& events = runtime->GetTrace().Events();
    const auto index = [&](const char* name) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]["name"] == name && events[i]["ts"].get<double>() / 1e6 >= start)
                return i;
        return events.size();
    };
    EXPECT_LT(index("haptic"), index("CurremtInteraction None"));
    EXPECT_TRUE(Object("WinScreen").ActiveSelf());
}

TEST_F(DuelSequenceTest, BeatingANonKeyOpponentDoesNotWin) {
    WalkIntoDuel(HandStates::Scissors, "paper");
    runtime->RunFrames(120);
    EXPECT_EQ(player->KeyOpponents.size(), 2u);
    EXPECT_FALSE(Object("WinScreen").ActiveSelf());
    EXPECT_EQ(Interaction(), InteractionTypes::None);
}

struct LossCase {
    const char* name;
    HandStates player;
    const char* opponent;
    double hit; // when the hit points drop
};

class LostDuel : public DuelSequenceTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostDuel, CostsAQuarterBlinksKnocksBackAndTheOpponentReturns) {
    const LossCase& c = GetParam();
    OpponentBehaviour& opponent = Opponent(c.opponent);
    const Vec3 start = opponent.GetTransform().Position();
    WalkIntoDuel(c.player, c.opponent);
    const double begin = Now();
    const auto hp = Record<float>(1.6, [&] { return HP(); });
    testsupport::ExpectTimeline<float>(hp, {{0.0, 1.0f}, {c.hit, 0.75f}});
    EXPECT_NEAR(MarkTime("knock-back", -1, begin), c.hit, kFrame + 1e-6);
    EXPECT_NEAR(MarkTime("CurremtInteraction None", -1, begin), c.hit, kFrame + 1e-6);
    EXPECT_LT(player->GetTransform().Position().z, start.z - 3.0f); // thrown back
    EXPECT_LT(Distance(opponent.GetTransform().Position(), start), 1e-3f);
    EXPECT_NEAR(opponent.GetTransform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_TRUE(opponent.IsActive);
    EXPECT_TRUE(opponent.Circle->ActiveSelf());
    EXPECT_TRUE(opponent.DrawBoxCollider()->Enabled());
    EXPECT_NEAR(player->GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Duels, LostDuel,
                         ::testing::Values(LossCase{"RockPunchesScissors", HandStates::Scissors, "rock",
                                                    0.75},
                                           LossCase{"ScissorsCutPaper", HandStates::Paper, "scissors", 0.6},
                                           LossCase{"PaperWrapsRock", HandStates::Rock, "paper", 0.65}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuelSequenceTest, ALostDuelBlinksTheHandFourTimes) {
    WalkIntoDuel(HandStates::Scissors, "rock");
    auto* colors = player->HandFormation->ColorChanger.Get();
    const engine::Color damage = engine::Color(1, 0.1f, 0.1f, 1);
    int blinks = 0;
    bool red = false;
    for (int frame = 0; frame < 180; ++frame) {
        runtime->Step();
        const bool now = player->Owner()
                             .GetTransform()
                             .Find("Model/Rig/Palm")
                             ->Owner()
                             .GetComponent<engine::MeshRenderer>()
                             ->GetColor() == damage;
        blinks += now && !red;
        red = now;
    }
    (void)colors;
    EXPECT_EQ(blinks, 4);
}

TEST_F(DuelSequenceTest, TheFourthLossLosesTheLevelAndTheSequenceStillFinishes) {
    for (int loss = 1; loss <= 4; ++loss) {
        WalkIntoDuel(HandStates::Scissors, "rock");
        runtime->RunFrames(120); // the duel plays out and the freeze falls
    }
    EXPECT_TRUE(Object("LoseScreen").ActiveSelf());
    EXPECT_LE(HP(), 0.1f);
    EXPECT_EQ(Interaction(), InteractionTypes::None);
    EXPECT_LT(Distance(Opponent("rock").GetTransform().Position(), {-1.5f, 0, 10}), 1e-3f);
    EXPECT_TRUE(Opponent("rock").DrawBoxCollider()->Enabled());
}

// Unloading the level at each moment of each sequence: nothing is touched
// afterwards, nothing fails, and a new copy of the level is left alone by what
// was still scheduled.
struct UnloadCase {
    const char* name;
    HandStates player;
    const char* opponent;
    double at;
    const char* sequence; // the one that was playing
};

class UnloadMidDuel : public DuelSequenceTest, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadMidDuel, EndsTheSequenceQuietlyAndLeavesTheNextLevelAlone) {
    const UnloadCase& c = GetParam();
    WalkIntoDuel(c.player, c.opponent);
    runtime->RunFrames(static_cast<int>(c.at * 60));
    ASSERT_TRUE(runtime->GetScenes().UnloadScene("Arena"));
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Arena"));
    runtime->Step();
    player = World().FindFirst<formhand::Player>();
    const Vec3 handAt = player->GetTransform().Position();
    runtime->RunFrames(180);
    EXPECT_EQ(Errors(), "");
    size_t lines = 0;
    for (const auto& line : log.Texts(engine::LogLevel::Message))
        lines += line.find(c.sequence) != std::string::npos;
    EXPECT_EQ(lines, 1u) << "one line names the ended sequence";
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    EXPECT_EQ(Interaction(), InteractionTypes::None);
    EXPECT_EQ(HP(), 1.0f);
    EXPECT_LT(Distance(player->GetTransform().Position(), handAt), 1e-3f);
    EXPECT_FALSE(Broken(c.opponent));
    EXPECT_EQ(player->KeyOpponents.size(), 2u);
    EXPECT_FALSE(Object("WinScreen").ActiveSelf());
    EXPECT_TRUE(Opponent(c.opponent).IsActive);
    EXPECT_NE(Opponent(c.opponent)
                  .DestractableModel->GetTransform()
                  .ChildObject(0)
                  .GetComponent<engine::MeshRenderer>()
                  ->GetColor(),
              engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Duels, UnloadMidDuel,
    ::testing::Values(
        UnloadCase{"RockWinRising", HandStates::Rock, "scissors", 0.1, "PlayerWinInteraction"},
        UnloadCase{"RockWinBeforeTheBomb", HandStates::Rock, "scissors", 0.7, "PlayerWinInteraction"},
        UnloadCase{"RockWinBeforeTheRecovery", HandStates::Rock, "scissors", 1.1, "PlayerWinInteraction"},
        UnloadCase{"PaperWinWrapping", HandStates::Paper, "rock", 0.45, "PlayerWinInteraction"},
        UnloadCase{"RockLossBeforeTheHit", HandStates::Scissors, "rock", 0.6, "OpponentWinInteraction"},
        UnloadCase{"ScissorsLossBeforeTheReturn", HandStates::Paper, "scissors", 0.8,
                   "OpponentWinInteraction"},
        UnloadCase{"PaperLossWrapping", HandStates::Rock, "paper", 0.5, "OpponentWinInteraction"}),
    [](const auto& info) { return std::string(info.param.name); });

// A won duel in each form: the strike sounds when the hand strikes (the paper's when it wraps), and the
// form's attack effect bursts when the bomb goes off (the paper's with the wrap).
struct WinCase {
    const char* name;
    HandStates player;
    const char* opponent;
    const char* sound;
    const char* effect;
    const char* strikeStep; // the step the sound comes with
    const char* effectStep; // the step the effect bursts at
};

class WonDuel : public DuelSequenceTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WonDuel, SoundsTheStrikeAndBurstsTheAttackEffect) {
    const WinCase& c = GetParam();
    WalkIntoDuel(c.player, c.opponent);
    const double start = Now();
    auto* burst = Object(c.effect).GetComponent<engine::ParticleBurst>();
    ASSERT_NE(burst, nullptr);
    const int before = engine::ParticleBurst::BurstsPlayed();
    const auto playing = Record<bool>(2.0, [&] { return burst->IsPlaying(); });
    ASSERT_FALSE(playing.empty());
    const double burstAt = playing.size() > 1 ? playing[1].time : -1;
    EXPECT_NEAR(burstAt, MarkTime(std::string("PlayerWinInteraction: ") + c.effectStep, -1, start),
                kFrame + 1e-6);
    EXPECT_GE(engine::ParticleBurst::BurstsPlayed(), before + 1);
    double soundAt = -1;
    for (const auto& e : runtime->GetTrace().Events())
        if (e["name"] == "sound" && e["args"]["name"] == c.sound && e["ts"].get<double>() / 1e6 >= start)
            soundAt = e["ts"].get<double>() / 1e6;
    EXPECT_NEAR(soundAt - start, MarkTime(std::string("PlayerWinInteraction: ") + c.strikeStep, -1, start),
                kFrame + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Duels, WonDuel,
                         ::testing::Values(WinCase{"Rock", HandStates::Rock, "scissors", "rock_strike",
                                                   "HitParticle", "3: attack", "4: bomb"},
                                           WinCase{"Scissors", HandStates::Scissors, "paper",
                                                   "scissors_strike", "CutParticle", "3: attack", "4: bomb"},
                                           WinCase{"Paper", HandStates::Paper, "rock", "paper_strike",
                                                   "WrapParticles", "3: wrap", "3: wrap"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the duel holds the player's hand: where the line-up found it, until the sequence moves it (the win's
// landing before the opponent, the loss's knock-back), and then where it lands. The body's running speed
// carries it nowhere.
struct HoldCase {
    const char* name;
    HandStates player;
    const char* opponent;
    double leaves;  // when the hand leaves the line-up spot
    double lands;   // when it stands before the opponent (wins), or -1 (losses: thrown back)
    float divisor;  // the landing spot: the opponent's position plus its forward direction over this
    double seconds; // how long to watch
};

class DuelHold : public DuelSequenceTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(DuelHold, TheHandStaysWhereTheSequencePutsIt) {
    const HoldCase& c = GetParam();
    WalkIntoDuel(c.player, c.opponent);
    const engine::Transform& hand = player->GetTransform();
    const engine::Transform& opponent = Opponent(c.opponent).GetTransform();
    const Vec3 lineUp = hand.Position();
    const auto near = [&](const Vec3& at) {
        const Vec3 p = hand.Position();
        return std::hypot(p.x - at.x, p.z - at.z) < 0.002f;
    };
    const auto where = Record<std::string>(c.seconds, [&]() -> std::string {
        if (near(lineUp))
            return "line-up";
        if (c.lands > 0 && near(opponent.Position() + opponent.Forward() / c.divisor))
            return "before the opponent";
        return "moving";
    });
    std::vector<Change<std::string>> expected = {{0.0, "line-up"}, {c.leaves, "moving"}};
    if (c.lands > 0)
        expected.push_back({c.lands, "before the opponent"});
    testsupport::ExpectTimeline<std::string>(where, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Duels, DuelHold,
    ::testing::Values(HoldCase{"RockWin", HandStates::Rock, "scissors", 0.25, 0.35, 1.0f, 1.5},
                      HoldCase{"ScissorsWin", HandStates::Scissors, "paper", 0.25, 0.35, 1.0f, 1.5},
                      HoldCase{"PaperWin", HandStates::Paper, "rock", 0.25, 0.5, 1.4f, 1.5},
                      HoldCase{"RockLoss", HandStates::Scissors, "rock", 0.75, -1, 1.0f, 0.85},
                      HoldCase{"ScissorsLoss", HandStates::Paper, "scissors", 0.6, -1, 1.0f, 0.7},
                      HoldCase{"PaperLoss", HandStates::Rock, "paper", 0.65, -1, 1.0f, 0.75}),
    [](const auto& info) { return std::string(info.param.name); });

// The close-up of a won duel: asked for when the hand strikes, it blends in, holds, and only then gives way
// to the running camera; the whole time it frames both hands, well inside the canvas. The beaten opponent
// shows its own form until the bomb breaks it, and its pieces wear its form's colour.
struct CloseUpCase {
    const char* name;
    HandStates player;
    const char* opponent;
    double closeUp, back; // when the close-up is asked for and when the running camera is live again
    double bomb;          // when the bomb breaks the opponent
};

class WonDuelCloseUp : public DuelSequenceTest, public ::testing::WithParamInterface<CloseUpCase> {
protected:
    // The game's camera with the blend of the main scene.
    engine::CameraBrain& AddTheCamera() {
        engine::SceneObject* camera = World().CreateObject("Main Camera");
        camera->AddComponent<engine::Camera>();
        auto* brain = camera->AddComponent<engine::CameraBrain>();
        brain->SetBlend(0.6f, "InOutQuad");
        return *brain;
    }
};

TEST_P(WonDuelCloseUp, IsSeenWholeFramesBothHandsAndTheOpponentBreaksInItsColour) {
    const CloseUpCase& c = GetParam();
    engine::CameraBrain& brain = AddTheCamera();
    runtime->Step();
    WalkIntoDuel(c.player, c.opponent);
    OpponentBehaviour& opponent = Opponent(c.opponent);
    const engine::Color colour =
        opponent.HandFormation->ColorChanger->FormColor(opponent.HandFormation->HandState);
    engine::SceneObject& piece = opponent.DestractableModel->GetTransform().ChildObject(0);
    const auto shown = [&]() -> std::string {
        const bool intact = opponent.DefaultModel->ActiveInHierarchy();
        const bool pieces =
            piece.ActiveInHierarchy() && piece.GetComponent<engine::MeshRenderer>()->Enabled();
        return intact == pieces ? "both or none" : intact ? "intact" : "pieces";
    };
    const engine::Camera& camera = *brain.Owner().GetComponent<engine::Camera>();
    std::vector<std::string> framing;
    const auto frame = [&] {
        EXPECT_FALSE(brain.IsBlending());
        EXPECT_EQ(brain.LiveCamera().Get(), CameraController::interactionCamera.Get());
        for (const engine::Component* hand : {static_cast<const engine::Component*>(player),
                                              static_cast<const engine::Component*>(&opponent)}) {
            const Vec3 s = camera.WorldToScreenPoint(hand->GetTransform().Position() + Vec3(0, 0.5f, 0));
            EXPECT_GT(s.z, 0.0f);
            EXPECT_GT(s.x, 0.2f * 1080) << hand->Owner().Name();
            EXPECT_LT(s.x, 0.8f * 1080) << hand->Owner().Name();
            EXPECT_GT(s.y, 0.2f * 1920) << hand->Owner().Name();
            EXPECT_LT(s.y, 0.8f * 1920) << hand->Owner().Name();
        }
        EXPECT_EQ(piece.GetComponent<engine::MeshRenderer>()->GetColor(), colour);
    };
    const auto timeline = Record<std::pair<bool, std::string>>(1.4,
                                                               [&] {
                                                                   return std::pair{CloseUp(), shown()};
                                                               },
                                                               {{c.back - 0.05, frame}});
    testsupport::ExpectTimeline<std::pair<bool, std::string>>(timeline, {{0.0, {false, "intact"}},
                                                                         {c.closeUp, {true, "intact"}},
                                                                         {c.bomb, {true, "pieces"}},
                                                                         {c.back, {false, "pieces"}}});
}

INSTANTIATE_TEST_SUITE_P(
    Duels, WonDuelCloseUp,
    ::testing::Values(CloseUpCase{"Rock", HandStates::Rock, "scissors", 0.35, 1.25, 0.85},
                      CloseUpCase{"Scissors", HandStates::Scissors, "paper", 0.35, 1.25, 0.85},
                      // The paper's sequence ends at 0.75 s; its close-up stays until it was seen.
                      CloseUpCase{"Paper", HandStates::Paper, "rock", 0.35, 1.2, 0.75}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace duelstest
