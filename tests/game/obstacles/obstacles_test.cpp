// The obstacles' triggers, the button lock and the destroyer volume.

#include "engine/input/input.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"
#include "tests/game/obstacles/obstacles_fixture.h"

namespace obstaclestest {
namespace {

using formhand::HandStates;
using formhand::InteractionHandler;
using formhand::InteractionTypes;
using formhand::ObstacleTrigger;

// Drives a hand into the wall, rope and slit triggers and reads back what the entry did: whether
// the obstacle is still active, which player it recorded, the hand's current interaction and the
// static InInteraction flag. Some cases run the hand up to the trigger, others call
// OnTriggerEntered directly to skip the approach. A set InInteraction makes an obstacle ignore
// entries, so cases that enter more than once clear it in between. The ButtonLock cases build on
// the same entry, since breaking a wall frees the button it names. BadLock feeds the loader a
// small JSON scene instead.
struct RefusalCase {
    const char* name;
    const char* scene;
    HandStates form;
};

class Refusal : public ObstaclesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, AWrongFormIsKnockedBackAndFrozenForOneSecondAndTheObstacleStaysActive) {
    const RefusalCase& c = GetParam();
    Load(c.scene);
    auto* obstacle = World().FindFirst<ObstacleTrigger>();
    ASSERT_NE(obstacle, nullptr);
    // Counted before contact, so the comparison after the freeze shows that a refusal neither
    // removes the intact child nor adds a broken one.
    const size_t children = obstacle->GetTransform().ChildCount();
    Run(c.form);
    ASSERT_TRUE(StepUntil([] { return bool(InteractionHandler::InInteraction); }))
        << "the hand never arrived";
    // The clock is read in the frame that raised the flag and again in the first frame that finds
    // it cleared; the difference is the length of the freeze, one second within kTolerance.
    const double contact = Now();
    EXPECT_TRUE(obstacle->IsActive);
    EXPECT_EQ(obstacle->LastPlayer(), player);
    // A refusal raises InInteraction but gives the hand no interaction type, whereas a matching
    // entry sets one, such as InteractionTypes::Wall for the rock.
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
    // The velocity is read one frame after contact. The hand approaches towards positive z, so a
    // value below -5 means it was reversed and not merely stopped.
    runtime->Step();
    EXPECT_LT(player->PlayerRigidbody->Velocity().z, -5.0f) << "thrown straight back";
    ASSERT_TRUE(StepUntil([] { return !InteractionHandler::InInteraction; }));
    EXPECT_NEAR(Now() - contact, 1.0, kTolerance);
    EXPECT_TRUE(obstacle->IsActive);
    EXPECT_EQ(obstacle->GetTransform().ChildCount(), children) << "nothing was broken or added";
    EXPECT_TRUE(Marks("", "", "sequence").empty());
    EXPECT_EQ(Errors(), "");
}

// Three obstacles, each with the three forms it refuses. The form absent from a group (rock for
// the wall, scissors for the rope, paper for the slit) is the one that gets through, and it
// appears in the PassCase list instead. A scene occurs three times here, so each case carries its
// own name, because gtest needs unique suffixes.
INSTANTIATE_TEST_SUITE_P(Obstacles, Refusal,
                         ::testing::Values(RefusalCase{"WallIdle", "Wall", HandStates::Idle},
                                           RefusalCase{"WallPaper", "Wall", HandStates::Paper},
                                           RefusalCase{"WallScissors", "Wall", HandStates::Scissors},
                                           RefusalCase{"RopeIdle", "Rope", HandStates::Idle},
                                           RefusalCase{"RopeRock", "Rope", HandStates::Rock},
                                           RefusalCase{"RopePaper", "Rope", HandStates::Paper},
                                           RefusalCase{"SlitIdle", "Slit", HandStates::Idle},
                                           RefusalCase{"SlitRock", "Slit", HandStates::Rock},
                                           RefusalCase{"SlitScissors", "Slit", HandStates::Scissors}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ground is 12 wide: a hand running along its edge in the wrong form still meets the obstacle (its
// trigger or its flanks) and never gets past its line.
TEST_P(Refusal, AWrongFormRunningAlongTheEdgeOfTheGroundDoesNotGetRound) {
    const RefusalCase& c = GetParam();
    Load(c.scene);
    auto* obstacle = World().FindFirst<ObstacleTrigger>();
    ASSERT_NE(obstacle, nullptr);
    const engine::Vec3 start = player->GetTransform().Position();
    // Only x changes, so the approach keeps the height and the starting distance of the ordinary
    // run.
    player->GetTransform().SetPosition({5.2f, start.y, start.z});
    Run(c.form);
    const float line = obstacle->GetTransform().Position().z;
    float farthest = player->GetTransform().Position().z;
    // The largest z is kept, not the last one: a hand that slipped past and was then thrown back
    // could end short of the line and hide the failure. Six seconds leave room for more than one
    // attempt, as a freeze takes one.
    StepFor(6.0, [&](double) { farthest = std::max(farthest, player->GetTransform().Position().z); });
    EXPECT_LT(farthest, line) << "got round the obstacle at x " << player->GetTransform().Position().x;
    EXPECT_TRUE(obstacle->IsActive);
}

// The form is the one the scene's obstacle accepts. The scene also serves as the test's suffix,
// which works because each scene is listed once.
struct PassCase {
    const char* scene;
    HandStates form;
};

class EntryDuringInteraction : public ObstaclesTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EntryDuringInteraction, IsIgnoredAndLeavesThePlayerUnrecorded) {
    Load(GetParam().scene);
    auto* obstacle = World().FindFirst<ObstacleTrigger>();
    player->HandFormation->HandState = GetParam().form;
    // Raised by hand to imitate an interaction already under way. The form is the right one, so
    // the flag is what has to turn the entry away.
    InteractionHandler::InInteraction = true;
    // Forward points from the obstacle towards the incoming hand, so this puts the hand one unit
    // in front of it on the approach side. The frames that follow let the physics report the
    // overlap.
    player->GetTransform().SetPosition(obstacle->GetTransform().Position() +
                                       obstacle->GetTransform().Forward());
    runtime->RunFrames(3);
    EXPECT_TRUE(obstacle->IsActive);
    EXPECT_EQ(obstacle->LastPlayer(), nullptr);
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
    // The same entry counts once the freeze is over.
    InteractionHandler::InInteraction = false;
    // Called directly because the hand already stands at the trigger, and a new overlap event
    // cannot be counted on.
    obstacle->OnTriggerEntered(*hand);
    // No frame is stepped after the entry, so the obstacle has to give up its active state within
    // the call itself.
    EXPECT_FALSE(obstacle->IsActive);
    EXPECT_EQ(obstacle->LastPlayer(), player);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, EntryDuringInteraction,
                         ::testing::Values(PassCase{"Wall", HandStates::Rock},
                                           PassCase{"Rope", HandStates::Scissors},
                                           PassCase{"Slit", HandStates::Paper}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(ObstaclesTest, AColliderWithoutThePlayerTagIsIgnored) {
    Load("Wall");
    auto* wall = World().FindFirst<formhand::BrickWall>();
    // Rock is the form that breaks this wall, so the missing tag is what has to stop the entry.
    player->HandFormation->HandState = HandStates::Rock;
    player->Owner().SetTag("Untagged");
    wall->OnTriggerEntered(*hand);
    EXPECT_TRUE(wall->IsActive);
    EXPECT_EQ(wall->LastPlayer(), nullptr);
    EXPECT_FALSE(InteractionHandler::InInteraction);
}

TEST_F(ObstaclesTest, TheRockSwapsTheIntactWallForTheBrokenOneAtTheWallsOrigin) {
    Load("Wall");
    auto* wall = World().FindFirst<formhand::BrickWall>();
    // A handle can still be asked about its object after the object is destroyed, which a plain
    // pointer does not allow.
    engine::Handle<engine::SceneObject> intact(&wall->GetTransform().ChildObject(0));
    player->HandFormation->HandState = HandStates::Rock;
    wall->OnTriggerEntered(*hand);
    EXPECT_FALSE(wall->IsActive);
    runtime->Step();
    EXPECT_TRUE(intact.IsEmpty());
    // One child was removed and one added, so the count is 1 again; 2 would mean that the intact
    // wall stayed beside the broken one.
    ASSERT_EQ(wall->GetTransform().ChildCount(), 1u);
    engine::SceneObject& parts = wall->GetTransform().ChildObject(0);
    EXPECT_EQ(parts.GetTransform().LocalPosition(), engine::Vec3(0.0f));
    EXPECT_EQ(parts.GetTransform().ChildObject(0).Name(), "DestructionEffect");
    EXPECT_FALSE(parts.GetTransform().ChildObject(0).ActiveSelf());
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::Wall);
    // A second entry finds the wall broken.
    InteractionHandler::InInteraction = false;
    // With the flag cleared, an ongoing interaction can no longer be the reason for refusing. The
    // wall's own inactive state has to do it, or a second broken wall would be added.
    wall->OnTriggerEntered(*hand);
    EXPECT_EQ(wall->GetTransform().ChildCount(), 1u);
}

// ---- The button lock ----

// The level kit's own rock and paper buttons, found by their paths, and a button of the level file given by
// id, each locked by a wall of its own.
class ButtonLock : public ObstaclesTest {
protected:
    // The base set-up has to run before Load. Starting from Idle makes a press that changes the
    // form visible.
    void SetUp() override {
        ObstaclesTest::SetUp();
        Load("Buttons");
        player->HandFormation->HandState = HandStates::Idle;
    }
    // The level kit's form buttons by their form ("Rock", "Paper", "Scissors"), and the fixture's own
    // "Spare".
    engine::Button& Button(const std::string& name) {
        engine::Transform* t =
            name == "Spare"
                ? Object("Screen").GetTransform().Find("FormButtons/Spare")
                : Object("LevelKit").GetTransform().Find("LevelCanvas/PlayScreen/FormButtons/" + name);
        // gtest's fatal assertions need a function returning void, and this one returns a
        // reference, so a missing button ends the test through an exception that names it.
        if (!t)
            throw std::runtime_error("no button " + name);
        return *t->Owner().GetComponent<engine::Button>();
    }
    // This helper and Highlighted rely on the order of the button's children: the icon is child 0
    // and the highlight child 1.
    float IconAlpha(const std::string& name) {
        return Button(name).GetTransform().ChildObject(0).GetComponent<engine::Image>()->GetColor().a;
    }
    bool Highlighted(const std::string& name) {
        return Button(name).GetTransform().ChildObject(1).ActiveSelf();
    }
    // The entry needs the rock and a clear InInteraction, so both are arranged first. Afterwards
    // the earlier form is put back and the interaction state cleared, so the next Break or Press
    // starts from a free hand. If Scissors was pressed before, the form is Scissors again after
    // Break, and a later change to Rock can be credited to the Rock button.
    void Break(const char* wall) {
        const HandStates form = player->HandFormation->HandState;
        player->HandFormation->HandState = HandStates::Rock;
        InteractionHandler::InInteraction = false;
        Object(wall).GetComponent<formhand::BrickWall>()->OnTriggerEntered(*hand);
        player->HandFormation->HandState = form;
        InteractionHandler::InInteraction = false;
        player->CurremtInteraction = InteractionTypes::None;
    }
    // A finger pressed and lifted on the button's middle, through the event system.
    void Press(const std::string& name) {
        const engine::Vec2 at = Button(name).GetComponent<engine::Image>()->ScreenRect().Center();
        // Both events share one pointer id and position, and each gets a frame of its own, so they
        // read as one finger going down and then up. Going through input instead of invoking
        // onClick gives a locked button the chance to refuse.
        for (const auto kind : {engine::InputEventKind::PointerDown, engine::InputEventKind::PointerUp}) {
            engine::InputEvent e;
            e.kind = kind;
            e.pointerId = 1;
            e.position = at;
            runtime->GetSubsystem<engine::InputSystem>()->Push(e);
            runtime->Step();
        }
    }
};

TEST_F(ButtonLock, ALockedButtonIsNotInteractableDimmedAndUnhighlighted) {
    for (const char* name : {"Rock", "Paper", "Spare"}) {
        EXPECT_FALSE(Button(name).Interactable()) << name;
        EXPECT_FLOAT_EQ(IconAlpha(name), 0.5f) << name;
        EXPECT_FALSE(Highlighted(name)) << name;
        EXPECT_EQ(Button(name).onClick.ListenerCount(), 0u) << name;
    }
    EXPECT_FLOAT_EQ(IconAlpha("Scissors"), 1.0f) << "a button no wall names is untouched";
}

TEST_F(ButtonLock, TheKitsLockedRockButtonRefusesAPressUntilItsWallBreaks) {
    Press("Rock");
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Idle);
    Press("Scissors");
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Scissors) << "the press reaches the buttons";
    Break("RockWall");
    EXPECT_TRUE(Button("Rock").Interactable());
    EXPECT_FLOAT_EQ(IconAlpha("Rock"), 1.0f);
    EXPECT_TRUE(Highlighted("Rock"));
    // The single listener is added by the break, as the locked button had none; it hides the
    // highlight on a press.
    EXPECT_EQ(Button("Rock").onClick.ListenerCount(), 1u);
    EXPECT_FALSE(Button("Paper").Interactable()) << "another wall's button stays locked";
    Press("Rock");
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Rock);
    EXPECT_FALSE(Highlighted("Rock")) << "the first press hides the highlight";
    // A repeated press must leave the highlight off and not toggle it back on.
    Press("Rock");
    EXPECT_FALSE(Highlighted("Rock"));
    EXPECT_EQ(Errors(), "");
}

// Both paper walls unlock the same button. The second unlock leaves it interactable and adds
// another listener, hence 2.
TEST_F(ButtonLock, TwoWallsNamingOneButtonAddOneListenerEachAndAPlainWallTouchesNoButton) {
    Break("PaperWall");
    Break("SecondPaperWall");
    EXPECT_TRUE(Button("Paper").Interactable());
    EXPECT_EQ(Button("Paper").onClick.ListenerCount(), 2u);
    Break("PlainWall");
    EXPECT_FALSE(Button("Rock").Interactable());
    EXPECT_FALSE(Button("Spare").Interactable());
    EXPECT_EQ(Button("Rock").onClick.ListenerCount(), 0u);
    Break("SpareWall");
    EXPECT_TRUE(Button("Spare").Interactable());
    EXPECT_TRUE(Highlighted("Spare"));
    EXPECT_EQ(Errors(), "");
}

// The fields text is raw JSON pasted into the document, and error is a fragment searched for in
// the log, so the wording around it is free to change.
struct BadLockCase {
    const char* name;
    const char* fields;
    const char* error;
};

class BadLock : public ObstaclesTest, public ::testing::WithParamInterface<BadLockCase> {};

TEST_P(BadLock, AButtonThatCannotBeFoundIsAnErrorNamingTheActivator) {
    const BadLockCase& c = GetParam();
    // Plain has no components, so "Screen/Plain" resolves to an object that lacks a Button, while
    // "Screen/Nope" already fails at the lookup.
    const std::string doc =
        std::string(R"({"objects": [ { "name": "Screen", "children": [ { "name": "Plain" } ] },
        { "name": "Lock", "components": [ { "type": "ButtonActivator", "fields": )") +
        c.fields + "} ] } ] }";
    engine::SceneLoader loader(World(), runtime->GetAssets());
    loader.LoadScene(engine::Json::parse(doc), "BadLock.json", World().AddScene("BadLock"));
    // The log is read after one frame, so an error is caught whether it came while loading or in
    // the first step.
    runtime->Step();
    const std::string errors = Errors();
    EXPECT_NE(errors.find("Lock"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, BadLock,
    ::testing::Values(BadLockCase{"NoButton", "{}", "needs FormationButton or FormationButtonPath"},
                      BadLockCase{"NoSuchPath", R"({"FormationButtonPath": "Screen/Nope"})",
                                  "\"Screen/Nope\": no such object"},
                      BadLockCase{"NotAButton", R"({"FormationButtonPath": "Screen/Plain"})",
                                  "carries no Button"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Destroyer volume ----

TEST_F(ObstaclesTest, ADestroyerVolumeDeletesWhateverEntersThePlayersHandIncludedAndTheGameGoesOn) {
    Load("Destroyer");
    engine::Handle<engine::SceneObject> crate(&Object("Crate"));
    // This local hides the fixture's hand collider and tracks the player's whole object. Once that
    // is deleted, the player pointer must not be followed, so the later check searches the world
    // instead.
    engine::Handle<engine::SceneObject> hand(&player->Owner());
    Run(HandStates::Rock);
    StepFor(2.0);
    EXPECT_TRUE(crate.IsEmpty()) << "the falling crate entered the volume";
    EXPECT_TRUE(hand.IsEmpty());
    EXPECT_EQ(World().FindFirst<formhand::Player>(), nullptr);
    // A further second without a hand shows that what still runs copes with its absence and logs
    // no error.
    StepFor(1.0);
    EXPECT_EQ(Errors(), "");
}

} // namespace
} // namespace obstaclestest
