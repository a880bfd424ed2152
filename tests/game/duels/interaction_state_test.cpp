#include <gtest/gtest.h>

#include "engine/core/static_state.h"
#include "engine/diag/trace.h"
#include "game/duels/interaction_handler.h"
#include "tests/support/runtime_fixture.h"

namespace {

using formhand::InteractionHandler;
using formhand::InteractionTypes;

class InteractionStateTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetTrace().SetEnabled(true);
    }
    std::vector<std::string> Marks() const {
        std::vector<std::string> out;
        for (const auto& e : runtime->GetTrace().Events())
            if (e.value("cat", "") == "interaction")
                out.push_back(e["name"].get<std::string>());
        return out;
    }
};

TEST_F(InteractionStateTest, TheFlagIsWhatWasSetLastAndEachChangeIsTraced) {
    EXPECT_FALSE(InteractionHandler::InInteraction);
    InteractionHandler::ChangeInteractionState(true);
    InteractionHandler::ChangeInteractionState(true);
    EXPECT_TRUE(InteractionHandler::InInteraction);
    InteractionHandler::ChangeInteractionState(false);
    EXPECT_FALSE(InteractionHandler::InInteraction);
    InteractionHandler::InInteraction = true;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"InInteraction raised", "InInteraction lowered",
                                                 "InInteraction raised"}));
}

TEST_F(InteractionStateTest, TheFlagStartsLoweredInEveryCase) {
    InteractionHandler::InInteraction = true;
    engine::StaticState::ResetAll();
    EXPECT_FALSE(InteractionHandler::InInteraction);
}

TEST_F(InteractionStateTest, TheEncounterOfTheHandIsTracedWhenItChanges) {
    formhand::InteractionSlot slot;
    EXPECT_EQ(slot, InteractionTypes::None);
    slot = InteractionTypes::Wall;
    slot = InteractionTypes::Wall;
    slot = InteractionTypes::None;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"CurremtInteraction Wall", "CurremtInteraction None"}));
    EXPECT_STREQ(formhand::InteractionTypeName(InteractionTypes::Opponent_hand), "Opponent_hand");
    EXPECT_STREQ(formhand::InteractionTypeName(static_cast<InteractionTypes>(9)), "Unknown");
}

} // namespace
