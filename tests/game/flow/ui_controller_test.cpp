// The play screen's form buttons and the Q, W and E keys of the level kit.
#include <array>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "game/flow/ui_controller.h"
#include "tests/game/duels/duels_fixture.h"

namespace duelstest {
namespace {

using Outlines = std::array<bool, 3>; // rock, paper, scissors

// Reads the two results of a choice separately, the hand's form and the outlines shown, since an
// encounter can make them differ.
class FormControlsTest : public DuelsTest {
protected:
    Outlines Shown() {
        const auto shown = [&](const char* outline) {
            return Object("FormButtons").GetTransform().Find(outline)->Owner().ActiveSelf();
        };
        // The order has to match Outlines: rock, paper, scissors.
        return {shown("RockOutline"), shown("PaperOutline"), shown("ScissorsOutline")};
    }
    // Fires the button's event directly, without pointer or raycast, so only the handler behind
    // the button is tested.
    void Click(const std::string& button) { Object(button).GetComponent<engine::Button>()->onClick.Invoke(); }
    HandStates Form() const { return player->HandFormation->HandState; }
};

// Each step is a button to click, keys held down together for one frame ("QW"), "Idle", or a tap whose
// press and release the same frame handles: of a key ("tap Q") or with the mouse on a form button ("tap at
// 540").
struct ChoiceCase {
    // Also becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts in names.
    const char* name;
    std::vector<std::string> steps;
    HandStates form;
    Outlines outlines;
};

class FormChoice : public FormControlsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FormChoice, SwitchesTheHandAndShowsOnlyThatOutline) {
    const ChoiceCase& c = GetParam();
    for (const std::string& step : c.steps) {
        // Has to come before the "tap " branch, whose shorter prefix matches these steps too. For
        // "tap at 540" the number starts at index 7 and gives x 540, with y 180 on the row of
        // buttons.
        if (step.rfind("tap at ", 0) == 0) {
            const engine::Vec2 at{std::stof(step.substr(7)), 180.0f};
            // Both events are queued before the single frame, so a control that only looked at the
            // state at the end of the frame would miss the tap.
            engine::Input::Push({engine::InputEventKind::PointerDown, 0, at, ""});
            engine::Input::Push({engine::InputEventKind::PointerUp, 0, at, ""});
            runtime->Step();
        } else if (step.rfind("tap ", 0) == 0) {
            Key(step.substr(4), true);
            Key(step.substr(4), false);
            runtime->Step();
        } else if (step == "Idle") {
            World().FindFirst<formhand::UIController>()->SetIdleState();
        } else if (step == "Rock" || step == "Paper" || step == "Scissors") {
            Click(step);
        } else {
            // Any other step is read as one key per character, all pressed before the frame runs:
            // "QW" holds Q and W together.
            for (const char key : step)
                Key(std::string(1, key), true);
            runtime->Step();
            // The keys are let go and one more frame is played, so the next step starts with none
            // of them held.
            for (const char key : step)
                Key(std::string(1, key), false);
            runtime->Step();
        }
    }
    EXPECT_EQ(Form(), c.form);
    EXPECT_EQ(Shown(), c.outlines);
}

// The two-key cases list the losing key first: "WQ" still gives Rock and "EW" still gives Paper.
// The result thus follows a fixed order, Q before W before E, and not the order of pressing.
INSTANTIATE_TEST_SUITE_P(
    Flow, FormChoice,
    ::testing::Values(
        ChoiceCase{"RockButton", {"Rock"}, HandStates::Rock, {true, false, false}},
        ChoiceCase{"PaperButton", {"Paper"}, HandStates::Paper, {false, true, false}},
        ChoiceCase{
            "ScissorsButtonAfterRock", {"Rock", "Scissors"}, HandStates::Scissors, {false, false, true}},
        ChoiceCase{"KeyQ", {"Q"}, HandStates::Rock, {true, false, false}},
        ChoiceCase{"KeyW", {"W"}, HandStates::Paper, {false, true, false}},
        ChoiceCase{"KeyE", {"E"}, HandStates::Scissors, {false, false, true}},
        ChoiceCase{"KeysQAndWTogetherChooseRock", {"WQ"}, HandStates::Rock, {true, false, false}},
        ChoiceCase{"KeysWAndETogetherChoosePaper", {"EW"}, HandStates::Paper, {false, true, false}},
        ChoiceCase{"IdleAfterScissors", {"E", "Idle"}, HandStates::Idle, {false, false, false}},
        ChoiceCase{"KeyTappedWithinOneFrame", {"tap E"}, HandStates::Scissors, {false, false, true}},
        ChoiceCase{"ButtonTappedWithinOneFrame", {"tap at 540"}, HandStates::Paper, {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormControlsTest, ButtonsAndKeysAreRefusedDuringAnEncounter) {
    // Chosen before the encounter starts, so that a refused choice shows as Paper left unchanged.
    Click("Paper");
    // The two signs of an encounter are tried one at a time. The first round sets only the global
    // flag; the second clears it and gives only the player a current interaction. Either must be
    // enough to refuse both the button and the key.
    for (const bool frozen : {true, false}) {
        InteractionHandler::InInteraction = frozen;
        player->CurremtInteraction = frozen ? InteractionTypes::None : InteractionTypes::Opponent_hand;
        Click("Rock");
        Key("E", true);
        runtime->Step();
        Key("E", false);
        runtime->Step();
        EXPECT_EQ(Form(), HandStates::Paper) << frozen;
        EXPECT_EQ(Shown(), (Outlines{false, true, false})) << frozen;
    }
}

TEST_F(FormControlsTest, IdleDuringAnEncounterKeepsTheFormButHidesTheOutlines) {
    Click("Scissors");
    // Set after the click, which would otherwise be refused itself.
    InteractionHandler::InInteraction = true;
    World().FindFirst<formhand::UIController>()->SetIdleState();
    EXPECT_EQ(Form(), HandStates::Scissors);
    EXPECT_EQ(Shown(), (Outlines{false, false, false}));
}

TEST_F(FormControlsTest, WithNoLevelLoadedAChoiceDoesNothing) {
    auto* controls = World().FindFirst<formhand::UIController>();
    // From here on the player pointer must not be used, so the test checks the outlines but does
    // not call Form().
    World().DestroyImmediate(&player->Owner());
    EXPECT_NO_THROW(controls->SetRockState());
    EXPECT_EQ(Shown(), (Outlines{false, false, false}));
}

} // namespace
} // namespace duelstest
