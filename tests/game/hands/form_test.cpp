/*
 * Checks what a change of the hand's form does to the animator parameters, the palm's colour, the
 * effects and the trace, and when the timed parts of it end. The tests act on the hand that the
 * fixture sets up. Where timing matters, Record runs actions at given seconds while sampling a
 * value, and ExpectTimeline compares the moments at which that value changed. An encounter is
 * simulated through the static flag InInteraction, which has to be set before the change that it
 * should block.
 */
#include "engine/diag/trace.h"
#include "game/duels/interaction_handler.h"
#include "tests/game/hands/hands_fixture.h"

namespace handstest {
namespace {

using engine::Color;
using formhand::HandStates;
using formhand::InteractionHandler;

// Expected palm colours, compared exactly, so they must equal the tints that the hand uses.
const Color kRock{0.5f, 0.5f, 0.5f, 1};
const Color kPaper{1, 1, 0.8f, 1};
const Color kDamage{1, 0, 0, 1};

// The player's form changes in the trace (the opponents show their forms when they are created).
size_t FormChanges(const engine::Trace& trace) {
    size_t n = 0;
    // The name is tested first, so "args" is only looked into for form changes.
    for (const auto& e : trace.Events())
        n += e.value("name", "") == "form change" && e["args"].value("hand", "") == "PlayerHand";
    return n;
}

TEST_F(HandsTest, AFormChangeSetsTheParametersTintsShowsTheEffectAndIsTraced) {
    // Switched on before the change, so that the change can be recorded.
    runtime->GetTrace().SetEnabled(true);
    form->ChangeHandState(HandStates::Rock);
    EXPECT_EQ(form->HandState, HandStates::Rock);
    EXPECT_TRUE(Param("rock"));
    // The form parameters exclude each other: setting one has to clear the other three.
    EXPECT_FALSE(Param("idle") || Param("paper") || Param("scissors"));
    EXPECT_EQ(palm->GetColor(), kRock);
    EXPECT_TRUE(Shown("RockVfx"));
    EXPECT_EQ(FormChanges(runtime->GetTrace()), 1u);

    form->ChangeHandState(HandStates::Idle);
    EXPECT_TRUE(Param("idle"));
    EXPECT_FALSE(Param("rock") || Param("paper") || Param("scissors"));
    EXPECT_EQ(palm->GetColor(), kRock); // the idle form keeps the tint
}

TEST_F(HandsTest, AFormChangeDuringAnEncounterIsDroppedAndNeverReplayed) {
    runtime->GetTrace().SetEnabled(true);
    // Remembered instead of assumed, so the test does not depend on the tint that the hand starts
    // with.
    const Color before = palm->GetColor();
    InteractionHandler::InInteraction = true;
    form->ChangeHandState(HandStates::Paper);
    InteractionHandler::InInteraction = false;
    // With the flag cleared again, this gives a change that had merely been put off time to show
    // itself.
    runtime->RunSeconds(1.5);
    EXPECT_EQ(form->HandState, HandStates::Idle);
    EXPECT_TRUE(Param("idle"));
    EXPECT_FALSE(Param("paper"));
    EXPECT_EQ(palm->GetColor(), before);
    EXPECT_FALSE(Shown("PaperVfx"));
    EXPECT_EQ(FormChanges(runtime->GetTrace()), 0u);
}

TEST_F(HandsTest, EachEffectHidesOneSecondAfterItsFirstShowingWhateverCameAfter) {
    // Rock at 0 and again at 0.5: the first hide still comes at 1. Paper at 0.7 hides at 1.7.
    const auto timeline =
        Record<std::pair<bool, bool>>(2.0,
                                      [&] {
                                          return std::pair{Shown("RockVfx"), Shown("PaperVfx")};
                                      },
                                      {{0.0, [&] { form->ChangeHandState(HandStates::Rock); }},
                                       {0.5, [&] { form->ChangeHandState(HandStates::Rock); }},
                                       {0.7, [&] { form->ChangeHandState(HandStates::Paper); }}});
    // The repeat at 0.5 has no entry because Rock's effect is already showing. If it restarted the
    // second, the effect would hide at 1.5 and not at 1.0.
    ExpectTimeline<std::pair<bool, bool>>(
        timeline, {{0.0, {true, false}}, {0.7, {true, true}}, {1.0, {false, true}}, {1.7, {false, false}}});
}

// ---- Pulses ----

TEST_F(HandsTest, PulsesClearOneSecondAfterTheFirstAndAreIndependent) {
    auto* anim = form->AnimationHandler.Get();
    const auto timeline = Record<std::pair<bool, bool>>(
        2.0,
        [&] {
            return std::pair{Param("attack"), Param("take_damage")};
        },
        {{0.0, [&] { anim->Attack(); }}, {0.5, [&] { anim->Attack(); }}, {0.6, [&] { anim->TakeDamage(); }}});
    // The attack at 0.5 does not extend the first one, which still clears at 1.0. The damage pulse
    // keeps its own time, from 0.6 to 1.6.
    ExpectTimeline<std::pair<bool, bool>>(
        timeline, {{0.0, {true, false}}, {0.6, {true, true}}, {1.0, {false, true}}, {1.6, {false, false}}});
}

TEST_F(HandsTest, HoppingLeavesTheFormAndAGrabLosesItsValueToAnEarlierPulse) {
    auto* anim = form->AnimationHandler.Get();
    form->ChangeHandState(HandStates::Scissors);
    anim->ChangeStateToHoping(true);
    EXPECT_TRUE(Param("scissors") && Param("hoping"));
    anim->Attack();
    runtime->RunSeconds(0.5);
    anim->PaperGrab();
    // This is 1.1 s after the attack but only 0.6 s after the grab. The attack's clearing at 1.0
    // has passed, while a full second counted from the grab would end at 1.5.
    runtime->RunSeconds(0.6);
    EXPECT_FALSE(Param("attack"));
}

TEST_F(HandsTest, ADisabledAnimatorStaysOff) {
    form->AnimationHandler->DisableAnimator();
    // Gives the hand's own updates a chance to switch the animator on again.
    runtime->RunFrames(2);
    EXPECT_FALSE(animator->Enabled());
}

// ---- Damage blink ----

struct BlinkCase {
    const char* name;
    double restartAt; // below 0: no second request
    std::vector<Change<Color>> expected;
};

class DamageBlink : public HandsTest, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(DamageBlink, BlinksBetweenTheDamageAndTheFormColour) {
    const BlinkCase& c = GetParam();
    form->ChangeHandState(HandStates::Rock);
    // The first request comes at 0 in both cases; a second is added only when restartAt is not
    // negative.
    std::vector<std::pair<double, std::function<void()>>> at = {
        {0.0, [&] { colors->ColoringWhileDamageTaking(1.5f); }}};
    if (c.restartAt >= 0)
        at.push_back({c.restartAt, [&] { colors->ColoringWhileDamageTaking(1.5f); }});
    const auto timeline = Record<Color>(
        2.5, [&] { return palm->GetColor(); }, at);
    ExpectTimeline(timeline, c.expected);
}

// Builds the expected changes for four blinks, each 0.2 s of damage colour and 0.2 s of rock. From
// 0, the last one turns red at 1.2 and back at 1.4. Changes seen before a restart are passed in
// and stay in front.
std::vector<Change<Color>> Blinks(double start, std::vector<Change<Color>> before = {}) {
    for (int i = 0; i < 4; ++i) {
        before.push_back({start + 0.4 * i, kDamage});
        before.push_back({start + 0.4 * i + 0.2, kRock});
    }
    return before;
}

// A request for 1.5 s still plays its fourth blink in full, to 1.6. In the second case the restart
// at 0.3 cuts the first series after one blink, and the last return comes at 1.7.
INSTANTIATE_TEST_SUITE_P(Hands, DamageBlink,
                         ::testing::Values(BlinkCase{"FourBlinksOverOnePointSixSeconds", -1, Blinks(0.0)},
                                           BlinkCase{"ARequestMidBlinkStartsOver", 0.3,
                                                     Blinks(0.3, {{0.0, kDamage}, {0.2, kRock}})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandsTest, AFormChangeDuringABlinkShowsAtTheNextReturn) {
    form->ChangeHandState(HandStates::Rock);
    colors->ColoringWhileDamageTaking(1.5f);
    runtime->RunSeconds(0.1);
    form->ChangeHandState(HandStates::Paper);
    EXPECT_EQ(palm->GetColor(), kPaper); // the change itself tints
    // Now at 0.3, after the first return at 0.2. The colour must be that of the new form, not the
    // rock tint that was current when the blinking began.
    runtime->RunSeconds(0.2);
    EXPECT_EQ(palm->GetColor(), kPaper);
    // Now at 0.5, within the second blink's red part from 0.4 to 0.6: the form change has not
    // ended the blinking.
    runtime->RunSeconds(0.2);
    EXPECT_EQ(palm->GetColor(), kDamage);
    runtime->RunSeconds(0.2);
    EXPECT_EQ(palm->GetColor(), kPaper);
}

} // namespace
} // namespace handstest
