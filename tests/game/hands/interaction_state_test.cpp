/*
 * Checks that the interaction flag and the hand's encounter slot act as plain values that also
 * leave a trace mark when their value changes. The flag is static and would outlive a case, so
 * SetUp resets static state first and turns the trace on before a test assigns anything. Marks
 * then reads the trace back as text, in order, for comparison.
 */
#include <gtest/gtest.h>

#include "engine/core/static_state.h"
#include "engine/diag/trace.h"
#include "game/hands/interaction_state.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/timeline.h"

namespace {

using formhand::InteractionState;
using formhand::InteractionTypes;

class InteractionStateTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetTrace().SetEnabled(true);
    }
    // The names of the trace's interaction marks, in order.
    std::vector<std::string> Marks() const {
        std::vector<std::string> out;
        for (const testsupport::Mark& m :
             testsupport::Marks(runtime->GetTrace(), "", testsupport::MarkFilter{"", "interaction"}))
            out.push_back(m.value);
        return out;
    }
};

TEST_F(InteractionStateTest, TheFlagIsWhatWasSetLastAndEachChangeIsTraced) {
    EXPECT_FALSE(InteractionState::InInteraction);
    InteractionState::ChangeInteractionState(true);
    // Raising a raised flag leaves no mark, so the four assignments of this test give three marks.
    InteractionState::ChangeInteractionState(true);
    EXPECT_TRUE(InteractionState::InInteraction);
    InteractionState::ChangeInteractionState(false);
    EXPECT_FALSE(InteractionState::InInteraction);
    // Assigning the flag directly is traced just as a call to ChangeInteractionState is.
    InteractionState::InInteraction = true;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"InInteraction raised", "InInteraction lowered",
                                                 "InInteraction raised"}));
}

TEST_F(InteractionStateTest, TheFlagStartsLoweredInEveryCase) {
    InteractionState::InInteraction = true;
    engine::StaticState::ResetAll();
    EXPECT_FALSE(InteractionState::InInteraction);
}

TEST_F(InteractionStateTest, TheEncounterOfTheHandIsTracedWhenItChanges) {
    formhand::InteractionSlot slot;
    EXPECT_EQ(slot, InteractionTypes::None);
    slot = InteractionTypes::Wall;
    // The repeated Wall is no change and leaves no mark.
    slot = InteractionTypes::Wall;
    slot = InteractionTypes::None;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"CurremtInteraction Wall", "CurremtInteraction None"}));
    EXPECT_STREQ(formhand::InteractionTypeName(InteractionTypes::Opponent_hand), "Opponent_hand");
    // A value outside the enumerators still gives a printable name.
    EXPECT_STREQ(formhand::InteractionTypeName(static_cast<InteractionTypes>(9)), "Unknown");
}

} // namespace
