// The level data checks of --validate, and the runs that start on a chosen level.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run.h"
#include "app/validate.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// Ends every entry with a newline. An empty list gives "", so a test can compare the result with
// "" and a failure prints the unexpected lines.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// An assets folder of the shipped prefabs and main scene, with a build list and level scenes of its own.
class BrokenBuild {
public:
    // Lays out a temporary assets folder. The folders a test leaves alone are links to the shipped
    // ones, while scenes is a real directory, so levels can be placed in it without touching the
    // shipped scenes.
    BrokenBuild(const std::string& buildList, const std::vector<std::pair<std::string, fs::path>>& levels) {
        // A relative link target would be resolved from the link's own folder, so the path is made
        // absolute. It starts from the working directory, which must therefore hold "assets".
        const fs::path shipped = fs::absolute("assets");
        fs::create_directories(Assets() / "scenes");
        for (const char* folder : {"anim", "fonts", "materials", "prefabs", "resources", "sprites", "sounds"})
            fs::create_directory_symlink(shipped / folder, Assets() / folder);
        fs::copy_file(shipped / "scenes" / "Main.json", Assets() / "scenes" / "Main.json");
        // The temporary stream closes with the statement, so the list is complete before any check
        // reads it.
        std::ofstream(Assets() / "build.json") << buildList;
        // The name given decides the scene, not the name of the source: {"Lvl_1",
        // ".../no_player.json"} becomes scenes/Lvl_1.json. A missing source or a name used twice
        // makes copy_file throw, which fails the test.
        for (const auto& [name, file] : levels)
            fs::copy_file(file, Assets() / "scenes" / (name + ".json"));
    }
    fs::path Assets() const { return _dir.Path() / "assets"; }
    std::vector<std::string> Problems() const { return app::ValidateAssets(Assets(), _dir.Path() / "data"); }
    // The problems returned by this second validation are dropped; a test that cares about both
    // calls Problems() too.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        app::ValidateAssets(Assets(), _dir.Path() / "data", &warnings);
        return warnings;
    }

private:
    testsupport::TempDir _dir;
};

// The shortest list that passes the checks: the main scene first, then the two level scenes a
// build must have.
const char* kTwoLevels = R"({"scenes": ["Main", "Lvl_0", "Lvl_1"]})";

TEST(Validate, TheShippedAssetsHaveNoProblem) {
    testsupport::TempDir data;
    const auto problems = app::ValidateAssets("assets", data.Path());
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

struct BrokenLevel {
    const char* file; // under tests/fixtures/validate/levels, played as Lvl_1
    // Where the problem lies: a path of object names such as Group/boss, or a path into the JSON
    // such as objects[0].overrides[0].fields.
    const char* place;
    // The start of the message is enough, as it is compared as a prefix.
    const char* message;
};

// Holds no state; it ties the rows of the table to the test below.
class BrokenLevels : public ::testing::TestWithParam<BrokenLevel> {};

TEST_P(BrokenLevels, AreNamedWithTheirFileAndPlace) {
    const BrokenLevel& c = GetParam();
    // Lvl_0 is a shipped level and Lvl_1 the broken one, so a complaint about Lvl_0 would be a
    // false alarm.
    const BrokenBuild build(kTwoLevels, {{"Lvl_0", "assets/scenes/Lvl_0.json"},
                                         {"Lvl_1", fs::path("tests/fixtures/validate/levels") / c.file}});
    const auto problems = build.Problems();
    const std::string expected =
        (build.Assets() / "scenes" / "Lvl_1.json").string() + ": " + c.place + ": " + c.message;
    bool found = false;
    // Position 0 makes this a prefix match: the line must begin with file, place and message but
    // may go on, as the one for moved_parent.json does with kStanding. Other problems of Lvl_1 are
    // allowed.
    for (const std::string& p : problems)
        found |= p.find(expected) == 0;
    EXPECT_TRUE(found) << "expected: " << expected << "\nfound:\n" << Joined(problems);
    for (const std::string& p : problems)
        EXPECT_EQ(p.find("Lvl_0.json"), std::string::npos) << p;
}

// The tail of the message about a moved parent. The table leaves it out, and the test on
// moved_parent.json checks it once.
const char* kStanding =
    "; hands and encounters stand under parents at the origin that neither move, turn nor "
    "scale them";

// One row per fixture file. A new row needs its file under tests/fixtures/validate/levels and the
// beginning of the message the validator gives for it.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevels,
    ::testing::Values(
        BrokenLevel{"no_player.json", "objects",
                    "a level holds one Player (the level kit's PlayerHand); found 0"},
        BrokenLevel{"two_players.json", "objects",
                    "a level holds one Player (the level kit's PlayerHand); found 2"},
        BrokenLevel{"no_key_opponent.json", "LevelKit/PlayerHand",
                    "Player.KeyOpponents names no opponent: the level can never be won"},
        BrokenLevel{"key_opponent_twice.json", "LevelKit/PlayerHand",
                    "Player.KeyOpponents[1] names boss again; each key opponent is listed once"},
        BrokenLevel{"key_opponent_not_an_opponent.json", "objects[0].overrides[0].fields.KeyOpponents[0]",
                    "no OpponentBehaviour with the id \"wall\" in this file"},
        BrokenLevel{"raised_opponent.json", "boss",
                    "stands at height 0.5; hands and encounters stand at height 0"},
        BrokenLevel{"moved_parent.json", "Group/boss", "its parent Group is moved to [0, 0, 10]"},
        BrokenLevel{"moved_kit.json", "LevelKit/PlayerHand", "its parent LevelKit is moved to [1, 0, 0]"},
        BrokenLevel{"turned_parent.json", "Group/boss", "its parent Group is turned by [0, 90, 0]"},
        BrokenLevel{"scaled_parent.json", "Group/slit", "its parent Group is scaled by [2, 2, 2]"},
        BrokenLevel{"screen_without_button.json", "PlainScreen",
                    "the screen of Player._winScreen carries no Button on its first child"},
        BrokenLevel{"rope_without_elements.json", "objects[1].overrides[0].fields._elements",
                    "must be greater than 0"},
        BrokenLevel{
            "lock_path_finds_nothing.json", "Lock",
            "ButtonActivator.FormationButtonPath \"LevelKit/LevelCanvas/PlayScreen/FormButtons/Spoon\" "
            "finds no object"},
        BrokenLevel{"lock_path_without_button.json", "Lock",
                    "ButtonActivator.FormationButtonPath \"LevelKit/LevelCanvas/PlayScreen\" finds "
                    "LevelKit/LevelCanvas/PlayScreen, which carries no Button"},
        BrokenLevel{
            "rock_locked_behind_its_wall.json", "RockLock",
            "locks the rock button LevelKit/LevelCanvas/PlayScreen/FormButtons/Rock until a wall naming "
            "it breaks, but only the rock breaks wall: the button can never be unlocked"},
        BrokenLevel{
            "invisible_encounter.json", "slit",
            "nothing of this encounter is drawn (no enabled MeshRenderer or Rope on it or on an active "
            "object beneath it): a player cannot see it"},
        BrokenLevel{"hint_without_text.json", "RunHint", "Hint.Text is empty; a hint shows a short text"}),
    [](const auto& info) {
        // GoogleTest wants parameter names of letters and digits, unique in the suite. So
        // key_opponent_twice.json loses its extension and underscores and becomes
        // keyopponenttwice; two files that differ just in underscores would clash.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
        return name;
    });

// Two opponents whose triggers overlap are entered in one step; one beside them and a wall ahead are not.
TEST(Validate, EncountersCloserTogetherThanTheirTriggersAreOneWarningAndNoProblem) {
    const BrokenBuild build(kTwoLevels,
                            {{"Lvl_0", "assets/scenes/Lvl_0.json"},
                             {"Lvl_1", "tests/fixtures/validate/levels/stacked_encounters.json"}});
    // Overlapping triggers must not count as a problem, since a problem makes the run exit with 1.
    EXPECT_EQ(Joined(build.Problems()), "");
    // The whole text is compared, so the pair has to be reported once, from boss to guard. A
    // second line for guard, for the opponent beside them or for the wall would fail.
    EXPECT_EQ(Joined(build.Warnings()), (build.Assets() / "scenes" / "Lvl_1.json").string() +
                                            ": boss: stands closer to guard than their triggers reach: the "
                                            "hand enters both at once\n");
}

// Warnings do not fail a validating run, so this test is what holds the shipped levels to the
// rule.
TEST(Validate, TheShippedLevelsStandApartByMoreThanTheirTriggers) {
    testsupport::TempDir data;
    std::vector<std::string> warnings;
    app::ValidateAssets("assets", data.Path(), &warnings);
    EXPECT_EQ(Joined(warnings), "");
}

TEST(Validate, AParentThatMovesAHandIsOneProblemSayingWhatTheSequencesNeed) {
    const BrokenBuild build(kTwoLevels, {{"Lvl_0", "assets/scenes/Lvl_0.json"},
                                         {"Lvl_1", "tests/fixtures/validate/levels/moved_parent.json"}});
    const auto problems = build.Problems();
    // Stops the test unless there is exactly one problem, which also makes the index below valid.
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_NE(problems[0].find(kStanding), std::string::npos) << problems[0];
}

TEST(Validate, ABuildListWithoutTheMainSceneOrTheFirstLevelsIsNamed) {
    struct Case {
        const char* list;
        const char* message;
    };
    // The lists break one rule each: no main scene in front, a single level, and a gap in the
    // numbering. In the last, two level scenes are listed, so they must be numbered 0 and 1, and
    // Lvl_2 leaves Lvl_1 missing.
    const Case cases[] = {
        {R"({"scenes": ["Lvl_0", "Lvl_1"]})", "scenes: the first scene is the main scene, before the levels"},
        {R"({"scenes": ["Main", "Lvl_0"]})",
         "scenes: the build holds at least two level scenes, \"Lvl_0\" and \"Lvl_1\""},
        {R"({"scenes": ["Main", "Lvl_0", "Lvl_2"]})",
         "scenes: no scene \"Lvl_1\"; the level scenes are \"Lvl_0\" to \"Lvl_1\""},
    };
    for (const Case& c : cases) {
        // All three level files exist in every case, so the complaint can come from the list
        // alone.
        const BrokenBuild build(c.list, {{"Lvl_0", "assets/scenes/Lvl_0.json"},
                                         {"Lvl_1", "assets/scenes/Lvl_1.json"},
                                         {"Lvl_2", "assets/scenes/Lvl_2.json"}});
        const auto problems = build.Problems();
        const std::string expected = (build.Assets() / "build.json").string() + ": " + c.message;
        // Here the entire line must match, unlike the prefix match of the table. Further problems
        // beside it are allowed.
        EXPECT_NE(std::find(problems.begin(), problems.end(), expected), problems.end()) << c.list << "\n"
                                                                                         << Joined(problems);
    }
}

TEST(Validate, TheRunExitsWith1OnAProblem) {
    const BrokenBuild build(kTwoLevels, {{"Lvl_0", "assets/scenes/Lvl_0.json"},
                                         {"Lvl_1", "tests/fixtures/validate/levels/no_player.json"}});
    app::Options options;
    options.validate = true;
    options.assetsDir = build.Assets().string();
    // A capture must be closed by its GetCaptured call before the same stream is captured again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Lvl_1.json: objects: a level holds one Player"), std::string::npos) << err;
    // The count shows that the missing player is reported as one problem, not as several that
    // follow from it.
    EXPECT_NE(err.find("formhand: 1 problem(s) in "), std::string::npos) << err;

    // The same options with the shipped folder must succeed, which ties the exit code to the
    // assets and not to the way the run was set up.
    options.assetsDir = "assets";
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::Run(options), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("assets is valid"), std::string::npos);
}

// Each level is played to a win and to a loss. A level with an idle key opponent beside a rock one can be
// lost to the rock but never won; the level before it proves clean.
TEST(Validate, ProvingPlaysEachLevelToAWinAndALossAndNamesTheLevelThatCannotEnd) {
    // The shipped Lvl_1 is copied in as Lvl_0, so the first level can be finished and the second
    // is the one under test.
    const BrokenBuild build(kTwoLevels, {{"Lvl_0", "assets/scenes/Lvl_1.json"},
                                         {"Lvl_1", "tests/fixtures/validate/levels/idle_key_opponent.json"}});
    app::Options options;
    options.validate = true;
    options.prove = true;
    options.assetsDir = build.Assets().string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::Run(options), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string level = (build.Assets() / "scenes" / "Lvl_1.json").string();
    // Exact equality carries three checks: Lvl_0 has no line, Lvl_1 has none about a loss, and the
    // missing win is counted as the single problem.
    EXPECT_EQ(err, level + ": the autoplay could not win it within 300 s\nformhand: 1 problem(s) in " +
                       build.Assets().string() + "\n");
}

// The whole shipped build takes about two seconds to prove.
TEST(Validate, EveryShippedLevelIsPlayedToAWinAndToALoss) {
    app::Options options;
    options.validate = true;
    options.prove = true;
    options.assetsDir = "assets";
    testing::internal::CaptureStdout();
    // Stderr is captured as well, so that a failing exit code below prints the problems found.
    testing::internal::CaptureStderr();
    const int code = app::Run(options);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(out.find("each level was played to a win and to a loss"), std::string::npos) << out;
}

// The example level of docs/levels.md, played as Lvl_1, passes the checks.
TEST(Validate, TheLevelOfTheDesignersGuidePasses) {
    std::ifstream in("docs/levels.md");
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t begin = doc.find("## A complete small level");
    const size_t end = doc.find("## What --validate checks");
    // Without both headings the substring below would have no meaning, so a renamed heading in the
    // guide stops the test here.
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::istringstream section(doc.substr(begin, end - begin));
    std::string level, line;
    // Lines indented by four spaces are the guide's code block. They are kept without those four,
    // so a line indented by eight keeps four, and the prose between is dropped. Any other indented
    // text in this section would end up in the level and break its JSON.
    while (std::getline(section, line))
        if (line.rfind("    ", 0) == 0)
            level += line.substr(4) + "\n";
    testsupport::TempDir dir;
    std::ofstream(dir.Path() / "Lvl_1.json") << level;
    // The extracted text is copied in under the name Lvl_1, beside the shipped Lvl_0 that the
    // build list also needs.
    const BrokenBuild build(kTwoLevels,
                            {{"Lvl_0", "assets/scenes/Lvl_0.json"}, {"Lvl_1", dir.Path() / "Lvl_1.json"}});
    const auto problems = build.Problems();
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Parsing throws if the run left no file or a broken one, so the test fails instead of comparing
// empty values.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// The run plays the chosen level; the stored progress stays as the file had it.
TEST(LevelOption, StartsOnThatLevelSceneAndLeavesTheStoredProgress) {
    testsupport::TempDir dir;
    // Written before the run and into its data directory, so the program starts with level 2
    // stored.
    std::ofstream(dir.Path() / "settings.json")
        << R"({"int": {"level": 2, "levelBar": 7}, "float": {}, "string": {}})";
    app::Options options;
    options.headless = true;
    options.frames = 3;
    // Differs from the stored level 2, so the scene list below shows which of the two the run
    // followed.
    options.level = 5;
    options.dataDir = dir.Path().string();
    options.reportFile = (dir.Path() / "r.json").string();
    ASSERT_EQ(app::Run(options), 0);
    const auto j = ReadJson(dir.Path() / "r.json");
    const auto stored = nlohmann::json::parse(R"({"level": 2, "levelBar": 7})");
    EXPECT_EQ(j["scenes_loaded"], nlohmann::json::parse(R"(["Main", "Lvl_5"])"));
    // The progress is checked twice: as the report gives it, and below as the file holds it after
    // the run. A change kept in memory would show here, one written out would show there.
    EXPECT_EQ(j["prefs"]["int"], stored);
    EXPECT_EQ(ReadJson(dir.Path() / "settings.json")["int"], stored);
}

TEST(LevelOption, ALevelBeyondTheBuildExitsWith2) {
    testsupport::TempDir dir;
    app::Options options;
    options.headless = true;
    options.frames = 1;
    // The shipped build has twelve level scenes counted from 0, so 12 is the first number past the
    // end.
    options.level = 12;
    options.dataDir = dir.Path().string();
    testing::internal::CaptureStderr();
    // A request the build cannot meet gives 2, while problems found by validation give 1.
    EXPECT_EQ(app::Run(options), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--level 12: the build holds level scenes 0 to 11"),
              std::string::npos);
}

} // namespace
