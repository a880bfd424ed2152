// Where the level kit's screens put their buttons, which element takes a press at each place, and that a
// press on a form button and a drag on the joystick stay apart.
#include <string>
#include <tuple>

#include "engine/platform/audio.h"
#include "engine/platform/platform_services.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_number_text.h"
#include "game/obstacles/brick_wall.h"
#include "tests/game/duels/duels_fixture.h"
#include "ui/widgets/perspective_button.h"

namespace duelstest {
namespace {

using engine::Vec2;

// Path from the level kit's own transform down to the row. It ends in a slash so that a button's
// name can be appended directly.
const std::string kFormButtons = "LevelCanvas/PlayScreen/FormButtons/";

// Drives the level kit through its input queue and raycasts, so a test sees what a player's finger
// would meet instead of calling a button's handler directly.
class ScreensTest : public DuelsTest {
protected:
    // Throws on a missing button because the result is a reference. The test then stops with the
    // name that was not found.
    engine::SceneObject& FormButton(const std::string& name) {
        engine::Transform* t = Object("LevelKit").GetTransform().Find(kFormButtons + name);
        if (!t)
            throw std::runtime_error("no form button " + name);
        return t->Owner();
    }
    engine::EventSystem& Events() { return runtime->GetSubsystem<engine::InputSystem>()->Events(); }
    // The object that takes a press at p: the receiver of the topmost raycast target there.
    std::string ReceiverAt(Vec2 p) {
        // The fallback "(none)" keeps the result a string, so a failed comparison still prints
        // something readable when nothing takes the press.
        engine::SceneObject* o = Events().ReceiverAt(p);
        return o ? o->Name() : "(none)";
    }
    // The topmost raycast target at p, which blocks everything below it.
    std::string TopmostAt(Vec2 p) {
        engine::SceneObject* hit = nullptr;
        // The return value is ignored on purpose: the object on top may be a different one from
        // the object that receives the press, and only the out parameter tells which one was hit.
        Events().ReceiverAt(p, &hit);
        return hit ? hit->Name() : "(none)";
    }
    // Queues one event and plays one frame, so a down and an up sent through here are handled in
    // two separate frames.
    void Pointer(engine::InputEventKind kind, Vec2 p) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = p;
        runtime->GetSubsystem<engine::InputSystem>()->Push(e);
        runtime->Step();
    }
    // The search result is dereferenced at once, so this needs a joystick in the world.
    formhand::MovementJoystick& Joystick() { return *World().FindFirst<formhand::MovementJoystick>(); }
};

// What one button of the row must show: the object name, the point where its face is centred and
// the sprite of its icon.
struct FormButtonCase {
    const char* name;
    Vec2 centre;
    const char* icon;
};

TEST_F(ScreensTest, TheFormButtonsStandInARowAtTheBottomEachWithItsOwnIcon) {
    // The centres are 320 apart, with Paper in the middle at 540: 220, 540, 860.
    const FormButtonCase cases[] = {{"Rock", {220, 180}, "Fist"},
                                    {"Paper", {540, 180}, "FlatHand"},
                                    {"Scissors", {860, 180}, "TwoFingers"}};
    for (const FormButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& button = FormButton(c.name);
        ASSERT_NE(button.GetComponent<engine::Button>(), nullptr);
        ASSERT_NE(button.GetComponent<formhand::ui::PerspectiveButton>(), nullptr);
        const engine::CanvasRect rect = engine::ui::WorldRect(button);
        EXPECT_NEAR(rect.Center().x, c.centre.x, 1.0f);
        EXPECT_NEAR(rect.Center().y, c.centre.y, 20.0f); // the face stands up to its height above its base
        // At this least width Rock spans 110 to 330 and Paper starts at 430, which leaves a gap
        // between neighbours.
        EXPECT_GE(rect.Width(), 220.0f);
        EXPECT_GE(rect.Height(), 160.0f);
        // The icon on the first child, the highlight (hidden) on the second.
        ASSERT_GE(button.GetTransform().ChildCount(), 2u);
        const engine::Image* icon = button.GetTransform().ChildObject(0).GetComponent<engine::Image>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Sprite(), c.icon);
        EXPECT_FALSE(button.GetTransform().ChildObject(1).ActiveSelf());
        // The icon is a child drawn on the button, yet the press at the centre has to arrive at
        // the button object itself.
        EXPECT_EQ(ReceiverAt(c.centre), c.name);
    }
}

TEST_F(ScreensTest, TheJoystickTakesEveryPressOfItsAreaOutsideTheButtons) {
    // Points near the sides, one in the middle, one just above Paper at y 330, and one at x 60 in
    // the buttons' own row, left of Rock.
    for (const Vec2 p : {Vec2(100, 400), Vec2(980, 400), Vec2(100, 1100), Vec2(980, 1100), Vec2(540, 700),
                         Vec2(540, 330), Vec2(60, 180)})
        EXPECT_EQ(ReceiverAt(p), "Joystick") << p.x << ", " << p.y;
}

// The title is given without its bold tags; the test adds them before comparing.
struct EndScreenCase {
    const char* screen;
    const char* button;
    const char* title;
};

TEST_F(ScreensTest, AnEndScreenTakesEveryPressAndCarriesItsButtonFirst) {
    // Set before either screen is switched on, so that both titles are expected to carry the
    // number 7.
    formhand::GameManager::CurrentLevelBarId = 7;
    const EndScreenCase cases[] = {{"WinScreen", "Next level", "Level 7 complete"},
                                   {"LoseScreen", "Try again", "Level 7 failed"}};
    for (const EndScreenCase& c : cases) {
        SCOPED_TRACE(c.screen);
        engine::SceneObject& screen = Object("LevelCanvas").GetTransform().Find(c.screen)->Owner();
        screen.SetActive(true);
        // The screen gets one frame after being switched on before its layout, texts and raycasts
        // are read.
        runtime->Step();
        engine::SceneObject& button = screen.GetTransform().ChildObject(0);
        ASSERT_NE(button.GetComponent<engine::Button>(), nullptr);
        const engine::CanvasRect rect = engine::ui::WorldRect(button);
        // The same point is pressed further down, so this first makes sure that it lies on the
        // button.
        EXPECT_TRUE(rect.Contains({540, 560}));
        EXPECT_GE(rect.Width(), 500.0f);
        EXPECT_GE(rect.Height(), 160.0f);
        EXPECT_EQ(button.GetComponentInChildren<engine::Text>()->GetText(), c.button);
        std::string title;
        // The title is told from the button's label by the LevelNumberText on the same object. If
        // none is found, the title stays empty and the comparison fails.
        for (engine::Text* t : screen.GetComponentsInChildren<engine::Text>(false))
            if (t->Owner().GetComponent<formhand::LevelNumberText>())
                title = t->GetText();
        EXPECT_EQ(title, std::string("<b>") + c.title + "</b>");
        EXPECT_EQ(ReceiverAt({540, 560}), button.Name());
        // The first point is the centre of Rock and the second lies in the joystick's area, so the
        // screen has to cover the play controls as well as the empty parts. The topmost target is
        // asked for because blocking is what counts here, whichever object receives the press.
        for (const Vec2 p : {Vec2(220, 180), Vec2(540, 700), Vec2(10, 1900), Vec2(540, 1780)})
            EXPECT_EQ(TopmostAt(p), c.screen) << p.x << ", " << p.y;
        // Hidden again so that the win screen does not lie over the lose screen in the next round.
        screen.SetActive(false);
    }
}

TEST_F(ScreensTest, APressThatStartsOnAButtonNeverMovesTheJoystick) {
    Pointer(engine::InputEventKind::PointerDown, {220, 180});
    // Proves that the press reached Rock. Without it, the zero joystick vectors below could simply
    // mean that no press arrived.
    EXPECT_TRUE(FormButton("Rock").GetComponent<formhand::ui::PerspectiveButton>()->isDown);
    // All three points lie off the button, in the area where a fresh press would go to the
    // joystick.
    for (const Vec2 p : {Vec2(220, 400), Vec2(540, 700), Vec2(900, 900)}) {
        Pointer(engine::InputEventKind::PointerMove, p);
        EXPECT_EQ(Joystick().JoystickVector, Vec2(0.0f));
    }
    Pointer(engine::InputEventKind::PointerUp, {900, 900});
    EXPECT_EQ(Joystick().JoystickVector, Vec2(0.0f));
    // The release comes at (900, 900), far from Rock, and must still clear the state of the button
    // that took the press.
    EXPECT_FALSE(FormButton("Rock").GetComponent<formhand::ui::PerspectiveButton>()->isDown);
    // Let go off the button: no click, so the form stays.
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Idle);
}

TEST_F(ScreensTest, ADragThatStartsOnTheJoystickNeverPressesAButton) {
    Pointer(engine::InputEventKind::PointerDown, {540, 600});
    Pointer(engine::InputEventKind::PointerMove, {540, 400});
    // The drag ends on the centre of Paper, where a new press would go to that button.
    Pointer(engine::InputEventKind::PointerMove, {540, 180});
    // Shows that the joystick is still following the finger, so the unpressed button below is not
    // just the result of a lost drag.
    EXPECT_NE(Joystick().JoystickVector, Vec2(0.0f));
    EXPECT_FALSE(FormButton("Paper").GetComponent<formhand::ui::PerspectiveButton>()->isDown);
    Pointer(engine::InputEventKind::PointerUp, {540, 180});
    EXPECT_FALSE(FormButton("Paper").GetComponent<formhand::ui::PerspectiveButton>()->isDown);
    // Letting go over Paper is no click, because the press began elsewhere.
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Idle);
}

// Down and up on the same spot, one frame each, make a click. The chosen form must show both in
// the hand and in the outline beside the buttons.
TEST_F(ScreensTest, APressAndReleaseOnAFormButtonChoosesItsForm) {
    Pointer(engine::InputEventKind::PointerDown, {860, 180});
    Pointer(engine::InputEventKind::PointerUp, {860, 180});
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Scissors);
    EXPECT_TRUE(Object("FormButtons").GetTransform().Find("ScissorsOutline")->Owner().ActiveSelf());
}

TEST_F(ScreensTest, ALockedFormButtonIsDimmedWithoutHighlightUntilItsWallBreaks) {
    engine::SceneObject* lock = World().CreateBuildingObject("Lock", nullptr, player->Owner().SceneId());
    auto* activator = lock->AddComponent<formhand::ButtonActivator>();
    // The path is filled in between creating the object and finishing it, so the activator has it
    // once the build is finished. Unlike the path used by FormButton, this one starts at the level
    // kit itself.
    activator->FormationButtonPath = "LevelKit/" + kFormButtons + "Scissors";
    World().FinishBuilding({lock});
    runtime->Step();
    // An error logged while the lock was built would make the checks below meaningless, so the
    // test ends here.
    ASSERT_EQ(Errors(), "");
    engine::SceneObject& scissors = FormButton("Scissors");
    const auto* icon = scissors.GetTransform().ChildObject(0).GetComponent<engine::Image>();
    engine::SceneObject& highlight = scissors.GetTransform().ChildObject(1);
    // Dimming halves only the alpha; the icon's colour stays white.
    EXPECT_EQ(icon->GetColor(), engine::Color(1, 1, 1, 0.5f));
    EXPECT_FALSE(highlight.ActiveSelf());
    Pointer(engine::InputEventKind::PointerDown, {860, 180});
    Pointer(engine::InputEventKind::PointerUp, {860, 180});
    // The same press and release choose Scissors once the button is unlocked, so here it is the
    // lock that keeps the hand idle.
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Idle);

    // Called directly in place of breaking a wall, and the effect is checked without playing
    // another frame.
    activator->ActivateButton();
    EXPECT_EQ(icon->GetColor(), engine::Color(1, 1, 1, 1));
    EXPECT_TRUE(highlight.ActiveSelf());
    Pointer(engine::InputEventKind::PointerDown, {860, 180});
    Pointer(engine::InputEventKind::PointerUp, {860, 180});
    EXPECT_EQ(player->HandFormation->HandState, HandStates::Scissors);
    // The highlight marks a newly unlocked button and goes away once that button has been used.
    EXPECT_FALSE(highlight.ActiveSelf());
}

// How often the records hold `value` under `field`.
int Count(const engine::Json& records, const char* field, const std::string& value) {
    int n = 0;
    // A record without the field reads as an empty string, so it is not counted for the names
    // asked for here.
    for (const auto& r : records)
        n += r.value(field, "") == value ? 1 : 0;
    return n;
}

TEST_F(ScreensTest, AJoystickHeldThroughTheLossStopsTheHandAndTheLevelIsLostOnce) {
    // Three hits taken: the next lost duel ends the level. The finger stays on the joystick, pushing the
    // paper hand on into the scissors, and moves again once the lose screen is up.
    for (int i = 0; i < 3; ++i)
        player->TakeADamage();
    PlacePlayer(HandStates::Paper, 4.5f, 4.0f);
    // No release follows in this test: the finger stays down through the loss and everything after
    // it.
    Pointer(engine::InputEventKind::PointerDown, {540, 600});
    Pointer(engine::InputEventKind::PointerMove, {540, 800});
    const auto* services = runtime->GetSubsystem<engine::PlatformServices>();
    const auto* audio = runtime->GetSubsystem<engine::AudioSystem>();
    engine::SceneObject& loseScreen = Object("LoseScreen");
    using Ends = std::tuple<int, int, int, bool>; // failed reports, lose sounds, failure pulses, screen shown
    // Only queues the move and plays no frame, because Record runs the frames itself and Pointer
    // would step once more inside it.
    const auto wiggle = [&] {
        engine::Input::Push({engine::InputEventKind::PointerMove, 0, {560, 820}, ""});
    };
    // Samples all four values together for 10 s. The moves at 4 and 7 s come well after the loss
    // at about 1.67 s, so a second report, sound or pulse set off by them would appear as a
    // further change.
    const auto timeline = testsupport::Record<Ends>(
        *runtime, 10.0,
        [&] {
            int failures = 0;
            for (const auto& h : services->HapticRecords())
                failures += h.value("kind", 0) == formhand::HapticKinds::Failure ? 1 : 0;
            return Ends{Count(services->AnalyticsRecords(), "event", "failed"),
                        Count(audio->Played(), "name", "lose"), failures, loseScreen.ActiveSelf()};
        },
        {{4.0, wiggle}, {7.0, wiggle}});
    // The hand reaches the scissors' trigger about 1.1 s in and the scissors' hit lands 0.6 s later.
    testsupport::ExpectTimeline<Ends>(timeline, {{0.0, {0, 0, 0, false}}, {1.67, {1, 1, 2, true}}});
    // The finger is still down at this point, yet the joystick must read zero and the hand must
    // stand still.
    EXPECT_EQ(World().FindFirst<formhand::MovementJoystick>()->JoystickVector, engine::Vec2(0.0f));
    EXPECT_EQ(player->PlayerRigidbody->Velocity(), Vec3(0.0f));
}

} // namespace
} // namespace duelstest
