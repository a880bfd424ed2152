/*
 * Checks how recorded events turn into report entries and that recording can be switched off. The
 * first test fills a History by hand and compares its JSON; the second plays a sound, a haptic
 * pulse and an analytics event through a runtime and counts what its report holds.
 */
#include <gtest/gtest.h>

#include "engine/core/static_state.h"
#include "engine/diag/history.h"
#include "engine/platform/analytics.h"
#include "engine/platform/audio.h"
#include "engine/platform/haptics.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::History;
using engine::Json;

TEST(History, EntriesComeOutAsTheReportsObjects) {
    History h(
        {{"level", History::Kind::Number}, {"event", History::Kind::Name}, {"late", History::Kind::Flag}});
    // Numbers and flags come in the first list and names in the second, each in column order: {3,
    // 0} with {"start"} gives level 3 and late 0, and a zero flag is left out of the JSON.
    h.Add(0.5, {3, 0}, {"start"});
    h.Add(1.25, {3, 1}, {"complete"});
    h.Add(2.0, {4, 0}, {"start"});
    EXPECT_EQ(h.AsJson(), Json::parse(R"([{"time": 0.5, "level": 3, "event": "start"},
                                          {"time": 1.25, "level": 3, "event": "complete", "late": true},
                                          {"time": 2.0, "level": 4, "event": "start"}])"));
    // Reading the history does not empty it, so this becomes the fourth entry.
    h.Add(3.0, {5, 0}, {"complete"});
    EXPECT_EQ(h.AsJson().size(), 4u);
    EXPECT_EQ(h.AsJson()[3]["event"], "complete");
}

class HistoryRunTest : public testsupport::RuntimeTest {
protected:
    HistoryRunTest() : RuntimeTest("audio") {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
    }
    // What a short run reports of its sounds, haptic pulses and analytics events.
    Json Play() {
        engine::Audio::Play("beep");
        engine::Haptics::Play(4);
        engine::Analytics::LevelProgression(1, "start");
        runtime->RunFrames(2);
        const Json report = runtime->BuildReport();
        // Three numbers in braces make a JSON array, which compares with "[1, 1, 1]".
        return {report["sounds"].size(), report["haptics"].size(), report["analytics"].size()};
    }
};

// A run that writes no report keeps none of what happened: its memory stays flat however long it plays.
TEST_F(HistoryRunTest, ARunThatKeepsNoHistoryKeepsNothingOfWhatHappened) {
    runtime->SetKeepHistory(false);
    EXPECT_EQ(Play(), Json::parse("[0, 0, 0]"));
    // The second run counts one of each, not two, so nothing from the first was held back and
    // reported later.
    runtime->SetKeepHistory(true);
    EXPECT_EQ(Play(), Json::parse("[1, 1, 1]"));
}

} // namespace
