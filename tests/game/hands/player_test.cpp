/*
 * Exercises the player's hand in the hands scene: how the joystick vector becomes velocity, facing
 * and hop, how attack effects and key opponents' crowns appear, how a level ends, and how pointer
 * events become the joystick vector. The movement and level end tests write JoystickVector
 * directly, while the drag tests go through the input queue, so the two halves of the control path
 * are checked apart. The parameterized tests take their starting state and expected results from
 * case structs, and step the runtime before reading results that a frame must produce.
 */
#include "engine/diag/trace.h"
#include "engine/input/input.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/button.h"
#include "game/duels/interaction_handler.h"
#include "tests/game/hands/hands_fixture.h"

namespace handstest {
namespace {

using engine::Vec2;
using engine::Vec3;
using formhand::HandStates;
using formhand::InteractionHandler;

// The form, joystick, interaction flag and earlier hop are the state before the step; velocity,
// hoping and forward are what must hold after it.
struct StepCase {
    const char* name;
    HandStates form;
    Vec2 joystick;
    bool inInteraction;
    bool hopingBefore;
    Vec3 velocity; // expected after the step
    bool hoping;
    Vec3 forward;
};

class MovementStep : public HandsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MovementStep, SetsVelocityFacingAndHopFromTheJoystick) {
    const StepCase& c = GetParam();
    // The hand was last steered along +z at 1 unit per second.
    player->PlayerRigidbody->SetVelocity({0, 0, 1});
    form->HandState = c.form;
    // The hop is preset so that a case can tell a parameter that was cleared from one that was
    // left alone.
    animator->SetBool("hoping", c.hopingBefore);
    joystick->JoystickVector = c.joystick;
    InteractionHandler::InInteraction = c.inInteraction;
    // Velocity is set on physics steps, so several frames are run to be sure that one takes place.
    runtime->RunFrames(3);
    const Vec3 v = player->PlayerRigidbody->Velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(v.y, c.velocity.y, 1e-3f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
    const Vec3 f = player->GetTransform().Forward();
    EXPECT_NEAR(glm::distance(f, c.forward), 0.0f, 1e-3f);
    EXPECT_EQ(Param("hoping"), c.hoping);
}

// The hand runs at 4 units per second, with the joystick's y along world z: {0.6, -0.8} gives
// {2.4, 0, -3.2}. A released stick stops the hand but gives no direction, so it still faces +z. In
// an interaction nothing is written at all, so the earlier velocity of {0, 0, 1} stays although
// the stick points along +x. The idle form moves and turns like the others but leaves the hop as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Hands, MovementStep,
    ::testing::Values(
        StepCase{"DraggedRock", HandStates::Rock, {1, 0}, false, false, {4, 0, 0}, true, {1, 0, 0}},
        StepCase{"DraggedDiagonal",
                 HandStates::Paper,
                 {0.6f, -0.8f},
                 false,
                 false,
                 {2.4f, 0, -3.2f},
                 true,
                 {0.6f, 0, -0.8f}},
        StepCase{"ReleasedStopsAndKeepsFacing",
                 HandStates::Rock,
                 {0, 0},
                 false,
                 true,
                 {0, 0, 0},
                 false,
                 {0, 0, 1}},
        StepCase{
            "IdleFormNeverSetsTheHop", HandStates::Idle, {1, 0}, false, false, {4, 0, 0}, false, {1, 0, 0}},
        StepCase{
            "IdleFormNeverClearsTheHop", HandStates::Idle, {0, 0}, false, true, {0, 0, 0}, true, {0, 0, 1}},
        StepCase{
            "FrozenWhileInInteraction", HandStates::Rock, {1, 0}, true, false, {0, 0, 1}, false, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandsTest, EveryKeyOpponentWearsACrownAtTheAssetsPlacement) {
    ASSERT_EQ(player->KeyOpponents.size(), 2u);
    for (const auto& opponent : player->KeyOpponents) {
        engine::Transform* crown = opponent->GetTransform().Find("Crown(Clone)");
        ASSERT_NE(crown, nullptr) << opponent->Name();
        EXPECT_EQ(crown->LocalPosition(), Vec3(0, 1.5f, 0.25f));
        EXPECT_EQ(crown->LocalScale(), Vec3(0.5f));
    }
    // The player's own hand must not be crowned along with its key opponents.
    EXPECT_EQ(World().FindObject("PlayerHand")->GetTransform().Find("Crown(Clone)"), nullptr);
}

TEST_F(HandsTest, AttackEffectsLastHalfASecondAndANewOneHidesTheOldAtOnce) {
    form->HandState = HandStates::Rock;
    const auto timeline =
        Record<std::pair<bool, bool>>(1.2,
                                      [&] {
                                          return std::pair{Shown("Hit"), Shown("Wrap")};
                                      },
                                      {{0.0, [&] { player->PlayAttackVFX(); }}, {0.3, [&] {
                                                                                     form->HandState =
                                                                                         HandStates::Paper;
                                                                                     player->PlayAttackVFX();
                                                                                 }}});
    // The second effect starts at 0.3 and ends at 0.3 + 0.5 = 0.8. There is no entry at 0.5, so
    // the end of the first effect's half second must not cut the second one short.
    ExpectTimeline<std::pair<bool, bool>>(
        timeline, {{0.0, {true, false}}, {0.3, {false, true}}, {0.8, {false, false}}});
}

TEST_F(HandsTest, AnIdleHandHasNoAttackEffect) {
    // The form is left as loaded, which is idle.
    player->PlayAttackVFX();
    EXPECT_FALSE(Shown("Hit") || Shown("Cut") || Shown("Wrap"));
}

// A player's hand whose model root (its first child) is missing, or has no child of its own, is an error
// naming the hand when it is created, not a failure the first time a sequence lifts or turns it.
struct ModelRootCase {
    const char* name;
    const char* removed; // the path of the object taken out of a copy of the hand before it is created
};

class MissingModelRoot : public HandsTest, public ::testing::WithParamInterface<ModelRootCase> {};

TEST_P(MissingModelRoot, IsAnErrorNamingTheHandWhenItIsCreated) {
    // The copy stays under construction until FinishBuilding, which leaves room to take a part out
    // before the hand is created and checks itself.
    engine::SceneObject* copy = World().CopyBuilding(player->Owner(), nullptr, player->Owner().SceneId());
    copy->SetName("Bare");
    engine::Transform* removed = copy->GetTransform().Find(GetParam().removed);
    ASSERT_NE(removed, nullptr);
    // The removal has to be immediate: the part must be gone by the time FinishBuilding runs on
    // the next line.
    World().DestroyImmediate(&removed->Owner());
    World().FinishBuilding({copy});
    EXPECT_NE(
        Errors().find("Bare (SceneObject): missing a model root (its first child) with a child of its own"),
        std::string::npos)
        << Errors();
}

INSTANTIATE_TEST_SUITE_P(Hands, MissingModelRoot,
                         ::testing::Values(ModelRootCase{"NoModelRoot", "Model"},
                                           ModelRootCase{"ModelRootWithoutAChild", "Model/Palm"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end calls of one level load, in order ('W' Win, 'L' Lose): the first of them ends the level, and the
// later ones change nothing.
struct EndCase {
    const char* name;
    const char* calls;
    const char* shown;  // the screen shown afterwards
    const char* hidden; // the other one
    int haptic;
    const char* report;
};

class LevelEnd : public HandsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LevelEnd, TheFirstEndShowsItsScreenPulsesAndReportsOnce) {
    const EndCase& c = GetParam();
    auto& trace = runtime->GetTrace();
    trace.SetEnabled(true);
    // The stick starts off centre, so the zero vector checked below can come from the end of the
    // level alone.
    joystick->JoystickVector = {0, 1};
    for (const char* call = c.calls; *call; ++call)
        *call == 'W' ? player->Win() : player->Lose();
    EXPECT_TRUE(Object(c.shown).ActiveSelf());
    EXPECT_FALSE(Shown(c.hidden));
    // The button is the screen's first child. One listener after three end calls shows that the
    // repeated calls did not subscribe again.
    EXPECT_EQ(
        Object(c.shown).GetTransform().ChildObject(0).GetComponent<engine::Button>()->onClick.ListenerCount(),
        1u);
    std::vector<int> kinds;
    for (const auto& e : trace.Events())
        if (e.value("name", "") == "haptic")
            kinds.push_back(e["args"]["kind"].get<int>());
    // The whole list is compared, so a second pulse from a later call fails as surely as a wrong
    // kind: 1 for a win, 3 for a loss.
    EXPECT_EQ(kinds, std::vector<int>{c.haptic});
    std::vector<std::string> reports;
    for (const auto& r : runtime->GetSubsystem<engine::PlatformServices>()->AnalyticsRecords())
        reports.push_back(r["event"].get<std::string>());
    EXPECT_EQ(reports, (std::vector<std::string>{c.report}));
    // The screen lets go of the joystick: the hand stops at the next physics steps.
    EXPECT_EQ(joystick->JoystickVector, Vec2(0.0f));
    runtime->RunFrames(3);
    EXPECT_EQ(player->PlayerRigidbody->Velocity(), Vec3(0.0f));
}

// Both orders repeat the first result and then try the opposite one, so neither a second call of
// the same kind nor a contrary one may get through.
INSTANTIATE_TEST_SUITE_P(Hands, LevelEnd,
                         ::testing::Values(EndCase{"WonTwiceThenLost", "WWL", "win", "lose", 1, "complete"},
                                           EndCase{"LostTwiceThenWon", "LLW", "lose", "win", 3, "failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Joystick ----

struct DragCase {
    const char* name;
    std::vector<Vec2> drags; // pointer positions after the press at (300, 400)
    Vec2 vector;
    Vec2 knob;
};

class JoystickDrag : public HandsTest, public ::testing::WithParamInterface<DragCase> {
protected:
    // Queues the event and steps one frame, so the joystick has handled it when this returns.
    void Pointer(engine::InputEventKind kind, Vec2 at) {
        engine::Input::Push({kind, 0, at, ""});
        runtime->Step();
    }
    static Vec2 At(const engine::SceneObject& o) {
        const Vec3 p = o.GetTransform().Position();
        return {p.x, p.y};
    }
    static void ExpectNear(Vec2 a, Vec2 b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    }
};

TEST_P(JoystickDrag, GivesAUnitDirectionAndKeepsTheKnobWithinTheRadius) {
    const DragCase& c = GetParam();
    // The resting place is read before the press, because the press moves the base.
    const Vec2 rest = At(Object("Base"));
    EXPECT_EQ(joystick->JoystickRadius(), 50.0f); // a quarter of the base's 200 pixels
    const Vec2 touch{300, 400};
    // The press brings base and knob to the finger and gives no direction yet; a direction needs a
    // move away from this point.
    Pointer(engine::InputEventKind::PointerDown, touch);
    ExpectNear(At(Object("Knob")), touch);
    ExpectNear(At(Object("Base")), touch);
    EXPECT_EQ(joystick->JoystickVector, Vec2(0.0f));
    for (Vec2 p : c.drags)
        Pointer(engine::InputEventKind::PointerMove, p);
    ExpectNear(joystick->JoystickVector, c.vector);
    ExpectNear(At(Object("Knob")), c.knob);
    ExpectNear(At(Object("Base")), touch);
    // Letting go clears the vector and returns both parts to rest, wherever the drag ended.
    Pointer(engine::InputEventKind::PointerUp, c.drags.back());
    EXPECT_EQ(joystick->JoystickVector, Vec2(0.0f));
    ExpectNear(At(Object("Knob")), rest);
    ExpectNear(At(Object("Base")), rest);
}

// Inside the radius, the offset (18, 24) has length 30, so the vector is (0.6, 0.8) and the knob
// sits under the pointer. Outside, (300, 400) has length 500: the vector is the same, but the knob
// stops 50 pixels out, at (300 + 30, 400 + 40). The vector has unit length in both, so distance
// does not change speed. Back on the touch point the offset has no length to divide by, and the
// vector must be zero.
INSTANTIATE_TEST_SUITE_P(
    Hands, JoystickDrag,
    ::testing::Values(DragCase{"InsideTheRadius", {{318, 424}}, {0.6f, 0.8f}, {318, 424}},
                      DragCase{"OutsideTheRadius", {{600, 800}}, {0.6f, 0.8f}, {330, 440}},
                      DragCase{"StraightDown", {{300, 100}}, {0, -1}, {300, 350}},
                      DragCase{"BackOntoTheTouchPoint", {{360, 400}, {300, 400}}, {0, 0}, {300, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace handstest
