/*
 * Runs GameManager inside a real runtime over a throwaway assets folder and checks which level
 * scene it loads, which number it shows and what it stores. Campaign writes the build list, scenes
 * and optional settings, starts the runtime and steps it until the first level is loaded; Finish
 * then ends one level after another. The tests read the outcome back from the load history, the
 * log, the label, the settings and GameManager's static members. Those statics outlive a runtime,
 * so they are reset before each one is created, and the campaigns run one after another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/platform/platform_services.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/graphic.h"
#include "game/flow/game_manager.h"
#include "tests/support/runtime_fixture.h"

namespace {

using formhand::GameManager;

// An assets folder with a main scene holding the GameManager and its label, and `levelScenes` empty level
// scenes; stored settings written beforehand into the data directory.
class Campaign {
public:
    // All files have to be on disk before the runtime is created and loads the main scene. When
    // the constructor returns, the first level is already loaded.
    Campaign(int levelScenes, const nlohmann::json& stored) {
        const auto assets = _assets.Path();
        std::filesystem::create_directories(assets / "scenes");
        // Main heads the list but is no level: with levelScenes 3 the list is Main, Lvl_0, Lvl_1,
        // Lvl_2, and the game logs "Level count 3".
        nlohmann::json build = {{"scenes", {"Main"}}};
        for (int i = 0; i < levelScenes; ++i) {
            build["scenes"].push_back("Lvl_" + std::to_string(i));
            std::ofstream(assets / "scenes" / ("Lvl_" + std::to_string(i) + ".json")) << R"({"objects": []})";
        }
        std::ofstream(assets / "build.json") << build.dump();
        // The field _levelText refers to the label by its id "label", not by its name "Label".
        std::ofstream(assets / "scenes" / "Main.json") << R"({"objects": [
            {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"_levelText": "label"}}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}],
             "children": [{"id": "label", "name": "Label", "components": [{"type": "Text"}]}]}]})";
        // A null json (passed as nullptr) writes no file at all, which is how a first run is set
        // up.
        if (!stored.is_null())
            std::ofstream(_data.Path() / "settings.json") << stored.dump();
        // Without this, the level numbers of an earlier Campaign in the same process would leak
        // into this one.
        engine::StaticState::ResetAll();
        runtime = std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor(assets.string(), _data));
        // EXPECT, because the ASSERT macros return from their function and do not compile in a
        // constructor.
        EXPECT_TRUE(runtime->LoadMainScene());
        // The first frame asks for the level scene, the second loads it.
        runtime->Step();
        runtime->Step();
    }
    // The runtime goes first, while the two folders and the log capture it works with still exist.
    ~Campaign() { runtime.reset(); }

    // Ends the running level and starts the next, or the same one after a loss. LoadLevel only
    // asks for the scene; the step carries the load out, so the history and label are current on
    // return.
    void Finish(bool victory) {
        GameManager::UnloadLevel();
        GameManager::LoadLevel(victory);
        runtime->Step();
    }
    // An absent key reads as -1, so a stored -1 could not be told from a missing one.
    int Stored(const std::string& key) const { return runtime->GetSettings().GetInt(key, -1); }
    // What the settings file on disk holds.
    nlohmann::json OnDisk() const {
        // Parsing throws if the file is missing or is not valid JSON, which fails the test.
        std::ifstream f(_data.Path() / "settings.json");
        return nlohmann::json::parse(f);
    }
    // The label in Main is the only Text, since the level scenes are empty.
    std::string Label() const { return runtime->GetWorld().FindFirst<engine::Text>()->GetText(); }
    std::vector<std::string> LoadedLevels() const {
        std::vector<std::string> out;
        // The history keeps order and repeats: a first load of Lvl_0 followed by a loss gives
        // Lvl_0 twice.
        for (const auto& name : runtime->GetScenes().LoadHistory())
            if (name != "Main")
                out.push_back(name);
        return out;
    }

    // As a member it exists before the constructor's body runs, so it also catches the messages
    // logged at start-up.
    engine::LogCapture log;

private:
    testsupport::TempDir _assets;
    testsupport::TempDir _data;

public:
    std::unique_ptr<engine::Runtime> runtime;
};

struct CampaignCase {
    const char* name;
    int levelScenes;
    nlohmann::json stored;     // the settings file before the run, or null for none
    std::vector<bool> results; // level ends after the first load: true won, false lost
    std::vector<std::string> loaded;
    // The level count, the scene number read at the start, then one line per load. A stored scene
    // 4 with 2 level scenes thus gives 4, then 1.
    std::vector<std::string> messages; // every message line, word for word
    // level is the index of the scene, levelBar the number shown to the player, which goes on
    // rising when the scenes repeat.
    int level, levelBar, campaingDone; // stored afterwards (-1: absent)
    std::vector<std::string> warnings = {};
};

class CampaignRules : public ::testing::TestWithParam<CampaignCase> {};

// Replays the results of a case and compares whole lists, so an extra load, message or warning
// fails as surely as a missing one.
TEST_P(CampaignRules, LoadTheRightSceneUnderTheRightNumberAndStoreIt) {
    const CampaignCase& c = GetParam();
    Campaign game(c.levelScenes, c.stored);
    for (bool won : c.results)
        game.Finish(won);
    EXPECT_EQ(game.LoadedLevels(), c.loaded);
    EXPECT_EQ(game.log.Texts(engine::LogLevel::Message), c.messages);
    EXPECT_EQ(game.log.Texts(engine::LogLevel::Warning), c.warnings);
    EXPECT_EQ(game.Stored("level"), c.level);
    EXPECT_EQ(game.Stored("levelBar"), c.levelBar);
    EXPECT_EQ(game.Stored("campaingDone"), c.campaingDone);
    // Saved before each load: the file already holds what is in memory.
    const auto disk = game.OnDisk();
    // Indexing a const json requires the key to exist. Both keys here are stored in each case,
    // while campaingDone may be absent, as in FirstRun.
    EXPECT_EQ(disk["int"]["level"], c.level);
    EXPECT_EQ(disk["int"]["levelBar"], c.levelBar);
    EXPECT_EQ(game.Label(), std::to_string(c.levelBar));
}

// Builds the settings file's "int" group, the one OnDisk is checked against.
nlohmann::json Stored(int level, int levelBar, int done) {
    return {{"int", {{"level", level}, {"levelBar", levelBar}, {"campaingDone", done}}}};
}

// A win moves to the next scene and adds 1 to levelBar; winning the last scene leads to scene 1,
// not 0, and leaves campaingDone at 1. From Stored(2, 7, 1) two wins give scenes 2, 1, 2 and
// numbers 7, 8, 9. At 2147483647 the number stays put instead of overflowing. A stored scene past
// the build plays scene 1, with a warning only if campaingDone was already 1. The lowest int is
// written as -2147483647 - 1 because 2147483648 does not fit an int. Case names become test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Campaign, CampaignRules,
    ::testing::Values(
        CampaignCase{"FirstRun",
                     3,
                     nullptr,
                     {},
                     {"Lvl_0"},
                     {"Level count 3", "CurrentLevelId 0", "CurrentLevelId 0"},
                     0,
                     1,
                     -1},
        CampaignCase{"WinningTheLastSceneOfTheFirstPass",
                     3,
                     Stored(2, 3, 0),
                     {true},
                     {"Lvl_2", "Lvl_1"},
                     {"Level count 3", "CurrentLevelId 2", "CurrentLevelId 2", "CurrentLevelId 1"},
                     1,
                     4,
                     1},
        CampaignCase{
            "WrapToSceneOneAfterTheCampaign",
            3,
            Stored(2, 7, 1),
            {true, true},
            {"Lvl_2", "Lvl_1", "Lvl_2"},
            {"Level count 3", "CurrentLevelId 2", "CurrentLevelId 2", "CurrentLevelId 1", "CurrentLevelId 2"},
            2,
            9,
            1},
        CampaignCase{
            "ALossKeepsBothNumbers",
            3,
            Stored(1, 5, 1),
            {false, false},
            {"Lvl_1", "Lvl_1", "Lvl_1"},
            {"Level count 3", "CurrentLevelId 1", "CurrentLevelId 1", "CurrentLevelId 1", "CurrentLevelId 1"},
            1,
            5,
            1},
        CampaignCase{"ALossInTheFirstPassKeepsSceneZero",
                     2,
                     nullptr,
                     {false},
                     {"Lvl_0", "Lvl_0"},
                     {"Level count 2", "CurrentLevelId 0", "CurrentLevelId 0", "CurrentLevelId 0"},
                     0,
                     1,
                     -1},
        CampaignCase{"AStoredSceneBeyondTheBuildEndsTheFirstPass",
                     2,
                     Stored(4, 5, 0),
                     {},
                     {"Lvl_1"},
                     {"Level count 2", "CurrentLevelId 4", "CurrentLevelId 1"},
                     1,
                     5,
                     1},
        CampaignCase{"AStoredSceneBeyondTheBuildAfterTheCampaignStartsAgainAtSceneOne",
                     2,
                     Stored(4, 9, 1),
                     {},
                     {"Lvl_1"},
                     {"Level count 2", "CurrentLevelId 4", "CurrentLevelId 1"},
                     1,
                     9,
                     1,
                     {"Scene 4 is not in the build; playing scene 1"}},
        CampaignCase{"AStoredSceneBelowZeroInTheFirstPassPlaysSceneZeroAndStoresIt",
                     3,
                     Stored(-1, 4, 0),
                     {},
                     {"Lvl_0"},
                     {"Level count 3", "CurrentLevelId -1", "CurrentLevelId 0"},
                     0,
                     4,
                     0,
                     {"The stored level -1 is not a level scene; playing scene 0"}},
        CampaignCase{"AFarNegativeStoredSceneWarnsOnceAndPlaysOn",
                     3,
                     Stored(-2147483647 - 1, 2, 0),
                     {false, true},
                     {"Lvl_0", "Lvl_0", "Lvl_1"},
                     {"Level count 3", "CurrentLevelId -2147483648", "CurrentLevelId 0", "CurrentLevelId 0",
                      "CurrentLevelId 1"},
                     1,
                     3,
                     0,
                     {"The stored level -2147483648 is not a level scene; playing scene 0"}},
        CampaignCase{"ALevelBarAtTheTopStaysThereInTheFirstPass",
                     3,
                     Stored(0, 2147483647, 0),
                     {true},
                     {"Lvl_0", "Lvl_1"},
                     {"Level count 3", "CurrentLevelId 0", "CurrentLevelId 0", "CurrentLevelId 1"},
                     1,
                     2147483647,
                     0},
        CampaignCase{
            "ALevelBarAtTheTopStaysThereAfterTheCampaign",
            3,
            Stored(2, 2147483646, 1),
            {true, true},
            {"Lvl_2", "Lvl_1", "Lvl_2"},
            {"Level count 3", "CurrentLevelId 2", "CurrentLevelId 2", "CurrentLevelId 1", "CurrentLevelId 2"},
            2,
            2147483647,
            1}),
    [](const auto& info) { return std::string(info.param.name); });

// The number starts at 1 and depends on wins alone: 9 wins over 2 scenes show 10, while the scene
// bounds leave only scene 1.
TEST(CampaignTest, NWinsFromAFreshStartShowLevelNPlusOneWhateverTheSceneCount) {
    for (int scenes : {2, 3, 5}) {
        for (int wins : {1, 4, 9}) {
            Campaign game(scenes, nullptr);
            for (int i = 0; i < wins; ++i)
                game.Finish(true);
            EXPECT_EQ(GameManager::CurrentLevelBarId, wins + 1) << scenes << " scenes, " << wins << " wins";
            EXPECT_EQ(game.Stored("levelBar"), wins + 1);
            // Scene 0 is allowed only during the first pass; once wins reach the scene count it
            // must not come back.
            EXPECT_GE(GameManager::CurrentLevelId, wins < scenes ? 0 : 1);
            EXPECT_LT(GameManager::CurrentLevelId, scenes);
        }
    }
}

TEST(CampaignTest, EachLoadReportsTheDisplayedNumberAndListsTheLevelWithItsResult) {
    Campaign game(2, Stored(1, 6, 1));
    // Has to come before Finish, whose unload closes the run. Finish's own argument sets no
    // result: the second run, ended without SetLevelResult, is listed as "left", so "won" does not
    // carry over either.
    GameManager::SetLevelResult("won");
    game.Finish(true);
    game.Finish(false);
    const auto* services = game.runtime->GetSubsystem<engine::PlatformServices>();
    ASSERT_NE(services, nullptr);
    std::vector<std::pair<int, std::string>> reports;
    for (const auto& r : services->AnalyticsRecords())
        reports.emplace_back(r["level"].get<int>(), r["event"].get<std::string>());
    // Reports carry the displayed number, not the scene index 1: the win raises 6 to 7, and the
    // loss starts 7 again.
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{6, "start"}, {7, "start"}, {7, "start"}}));
    const auto& runs = GameManager::LevelRuns();
    // ASSERT, since the lines below index the list. The third run is still being played and so has
    // an empty result.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].scene, 1);
    EXPECT_EQ(runs[0].level, 6);
    EXPECT_EQ(runs[0].result, "won");
    EXPECT_EQ(runs[1].result, "left");
    EXPECT_EQ(runs[2].result, "");
}

// "level" is stored as a string and "levelBar" as a float, so both fall back to a first run's
// values, scene 0 and number 1.
TEST(CampaignTest, AStoredValueOfTheWrongTypeReadsAsAbsentWithAWarning) {
    Campaign game(3, {{"string", {{"level", "2"}}}, {"float", {{"levelBar", 4.5}}}});
    EXPECT_EQ(game.LoadedLevels(), std::vector<std::string>{"Lvl_0"});
    EXPECT_EQ(GameManager::CurrentLevelBarId, 1);
    const auto warnings = game.log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    // The quotes are part of the search, so that "levelBar" cannot pass for "level".
    EXPECT_NE(warnings[0].find("\"level\""), std::string::npos);
    EXPECT_NE(warnings[1].find("\"levelBar\""), std::string::npos);
}

TEST(CampaignTest, UnloadLevelRemovesTheSceneAtOnce) {
    Campaign game(2, nullptr);
    ASSERT_TRUE(game.runtime->GetScenes().IsLoaded("Lvl_0"));
    // No step follows: unlike a load, the removal must not wait for the next frame.
    GameManager::UnloadLevel();
    EXPECT_FALSE(game.runtime->GetScenes().IsLoaded("Lvl_0"));
}

TEST(CampaignTest, TheGameManagerAsksForSixtyFramesPerSecond) {
    Campaign game(2, nullptr);
    EXPECT_EQ(game.runtime->GetTime().targetFrameRate, 60);
}

} // namespace
