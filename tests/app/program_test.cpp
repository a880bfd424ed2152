#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "app/options.h"
#include "tests/support/run_program.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Result = testsupport::ProgramResult;

// Runs the built program with the given arguments (stdout and stderr together).
Result RunProgram(const std::string& args) {
    return testsupport::RunFormhand(args);
}

nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f);
}

TEST(ProgramTest, TwoHeadlessSecondsAre120FramesInTheReport) {
    testsupport::TempDir dir;
    const auto report = dir.Path() / "r.json";
    const auto trace = dir.Path() / "t.json";
    const Result r = RunProgram("--headless --seconds 2 --data-dir " + dir.Path().string() + " --report " +
                                report.string() + " --trace " + trace.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["frames"], 120);
    EXPECT_NEAR(j["simulated_seconds"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(j["scenes_loaded"][0], "Main");
    EXPECT_TRUE(j["log"].contains("error"));
    EXPECT_TRUE(j.contains("wall_seconds"));
    // The start-up services survive every scene load; the report lists them as the run ended.
    EXPECT_EQ(j["persistent_objects"],
              nlohmann::json::array({"TovrinTools.Core.Helpers.AppVersion", "TovrinTools.Core.Helpers.Device",
                                     "TovrinTools.Core.DesignPatterns.Helpers.StateMachineUpdater"}));
    const auto t = ReadJson(trace);
    ASSERT_TRUE(t["traceEvents"].is_array());
    EXPECT_EQ(t["traceEvents"][0]["name"], "scene loaded: Main");
}

TEST(ProgramTest, AMisspeltFieldInTheMainSceneExitsWithOne) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "assets" / "scenes");
    std::ofstream(dir.Path() / "assets" / "build.json") << R"({"scenes": ["Start"]})";
    std::ofstream(dir.Path() / "assets" / "scenes" / "Start.json")
        << R"({"objects": [{"components": [{"type": "Spinner", "fields": {"degreesPerSecnd": 3}}]}]})";
    const Result r = RunProgram("--headless --frames 1 --assets " + (dir.Path() / "assets").string() +
                                " --data-dir " + dir.Path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.output.find(
            "Start.json: objects[0].components[0].fields: \"Spinner\" has no field \"degreesPerSecnd\""),
        std::string::npos)
        << r.output;
}

struct BadArgs {
    const char* name;
    const char* args;
    const char* message;
};

class BadArgsTest : public ::testing::TestWithParam<BadArgs> {};

TEST_P(BadArgsTest, PrintUsageAndExitWithTwo) {
    const Result r = RunProgram(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("usage: formhand"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArgsTest,
                         ::testing::Values(BadArgs{"Unknown", "--bogus", "unknown option --bogus"},
                                           BadArgs{"MissingValue", "--frames", "--frames needs a value"},
                                           BadArgs{"Negative", "--frames -3", "bad value for --frames"},
                                           BadArgs{"NotANumber", "--seconds soon", "bad value for --seconds"},
                                           BadArgs{"FlagWithValue", "--headless=yes",
                                                   "--headless takes no value"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paths on the command line that cannot be used: each is named with what went wrong, and a file or folder
// already there keeps its content.
TEST(ProgramTest, PathsThatCannotBeUsedAreNamedAndWhatIsThereStays) {
    testsupport::TempDir dir;
    const std::string taken = (dir.Path() / "taken").string();
    std::ofstream(taken) << "kept";
    const std::string folder = (dir.Path() / "folder").string();
    std::filesystem::create_directories(folder);
    const std::string data = " --data-dir " + (dir.Path() / "data").string();
    const struct {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"--assets " + taken + data, 1, "[error] " + taken + "/build.json: cannot be read"},
        {"--assets " + (dir.Path() / "none").string() + data, 1,
         "[error] " + (dir.Path() / "none").string() + "/build.json: cannot be read"},
        {"--data-dir " + taken, 1,
         "formhand: --data-dir " + taken + ": not a folder, so nothing could be saved"},
        {"--report " + folder + data, 1, "[error] Cannot write the report file " + folder},
        {"--report " + (dir.Path() / "none" / "r.json").string() + data, 1,
         "[error] Cannot write the report file " + (dir.Path() / "none" / "r.json").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunProgram("--headless --frames 2 " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        std::ifstream in(taken);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST(ProgramTest, HelpListsTheOptions) {
    const Result r = RunProgram("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--headless", "--frames", "--seconds", "--assets", "--data-dir", "--report", "--trace"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(OptionsTest, ValuesAreParsed) {
    const auto r =
        app::ParseOptions({"--frames", "10", "--seconds=2.5", "--data-dir", "/tmp/x", "--headless"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(*r.options.frames, 10);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_TRUE(r.options.headless);
}

} // namespace

namespace {

// The drag script pulls the joystick up the screen and a little to the right for three seconds.
TEST(ProgramTest, ADraggedJoystickMovesTheHandAcrossTheFirstLevelAndTheReportShowsTheProgress) {
    testsupport::TempDir dir;
    const auto report = dir.Path() / "r.json";
    const auto trace = dir.Path() / "t.json";
    const Result r = RunProgram("--headless --input " + std::string(FORMHAND_SOURCE_DIR) +
                                "/tests/fixtures/app/drag_forward.json --data-dir " + dir.Path().string() +
                                " --report " + report.string() + " --trace " + trace.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Level count 12\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CurrentLevelId 0\n"), std::string::npos) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["log"]["error"], 0);
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
    EXPECT_EQ(j["levels"], nlohmann::json::parse(R"([{"scene": 0, "level": 1}])"));
    EXPECT_EQ(j["analytics"][0]["level"], 1);
    EXPECT_EQ(j["analytics"][0]["event"], "start");
    const auto& game = j["game"];
    EXPECT_EQ(game["scene"], 0);
    EXPECT_EQ(game["level"], 1);
    EXPECT_EQ(game["in_interaction"], false);
    const auto& player = game["player"];
    ASSERT_TRUE(player.is_object()) << game.dump();
    // Up the screen is +z on the ground: the hand went far ahead and a little to the right.
    EXPECT_GT(player["position"][2].get<double>(), 5.0);
    EXPECT_GT(player["position"][0].get<double>(), 0.0);
    EXPECT_LT(player["position"][0].get<double>(), player["position"][2].get<double>() / 4);
    EXPECT_EQ(player["hp"], 1.0);
    EXPECT_EQ(player["interaction"], "None");
    const auto t = ReadJson(trace);
    bool levelLoaded = false;
    for (const auto& e : t["traceEvents"])
        levelLoaded |= e["name"] == "scene loaded: Lvl_0";
    EXPECT_TRUE(levelLoaded);
}

TEST(ProgramTest, F5LoadsTheLevelAgainFromItsFileAndLeavesTheProgressAsItWas) {
    testsupport::TempDir dir;
    const auto report = dir.Path() / "r.json";
    const Result r = RunProgram("--headless --seconds 4 --input " + std::string(FORMHAND_SOURCE_DIR) +
                                "/tests/fixtures/app/drag_then_reload.json --data-dir " +
                                dir.Path().string() + " --report " + report.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["log"]["error"], 0);
    EXPECT_EQ(j["scenes_loaded"], nlohmann::json::parse(R"(["Main", "Lvl_0", "Lvl_0"])"));
    EXPECT_EQ(j["levels"], nlohmann::json::parse(
                               R"([{"scene": 0, "level": 1, "result": "left"}, {"scene": 0, "level": 1}])"));
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
    // The hand had run ahead; the reloaded level has it at the start again.
    EXPECT_LT(std::abs(j["game"]["player"]["position"][2].get<double>()), 0.1);
}

TEST(ProgramTest, TheStoredProgressCarriesOverToTheNextRun) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path() / "settings.json")
        << R"({"int": {"level": 1, "levelBar": 6, "campaingDone": 1}, "float": {}, "string": {}})";
    const auto report = dir.Path() / "r.json";
    const Result r = RunProgram("--headless --frames 3 --data-dir " + dir.Path().string() + " --report " +
                                report.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["scenes_loaded"], nlohmann::json::parse(R"(["Main", "Lvl_1"])"));
    EXPECT_EQ(j["prefs"]["int"], nlohmann::json::parse(R"({"campaingDone": 1, "level": 1, "levelBar": 6})"));
    EXPECT_EQ(j["analytics"][0]["level"], 6);
}

// Stored settings of many keys are read at the start and again for the report, each in time linear in
// their size.
TEST(ProgramTest, StoredSettingsOfManyKeysReachTheReport) {
    testsupport::TempDir dir;
    {
        std::ofstream f(dir.Path() / "settings.json");
        f << R"({"int": {"level": 1, "levelBar": 6, "campaingDone": 1)";
        for (int i = 0; i < 300000; ++i)
            f << ",\"k" << i << "\":" << i;
        f << R"(}, "float": {}, "string": {}})";
    }
    const auto report = dir.Path() / "r.json";
    const Result r = RunProgram("--headless --frames 1 --data-dir " + dir.Path().string() + " --report " +
                                report.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["prefs"]["int"].size(), 300003u);
    EXPECT_EQ(j["prefs"]["int"]["k299999"], 299999);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 6);
}

// A level of tests/fixtures/duels played by an input script, with its report.
nlohmann::json PlayDuels(const testsupport::TempDir& dir, const char* script) {
    const auto report = dir.Path() / "r.json";
    const Result r = RunProgram("--headless --assets tests/fixtures/duels --input tests/fixtures/duels/" +
                                std::string(script) + " --data-dir " + dir.Path().string() + " --report " +
                                report.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return ReadJson(report);
}

std::vector<int> HapticKinds(const nlohmann::json& report) {
    std::vector<int> kinds;
    for (const auto& h : report["haptics"])
        kinds.push_back(h["kind"].get<int>());
    return kinds;
}

// The analytics events as (displayed level, event).
std::vector<std::pair<int, std::string>> Analytics(const nlohmann::json& report) {
    std::vector<std::pair<int, std::string>> events;
    for (const auto& a : report["analytics"])
        events.emplace_back(a["level"].get<int>(), a["event"].get<std::string>());
    return events;
}

TEST(DuelRunsTest, RockIntoTheScissorsBossWinsAndTheButtonLoadsTheNextLevel) {
    testsupport::TempDir dir;
    const auto j = PlayDuels(dir, "win_boss.json");
    EXPECT_EQ(j["log"]["error"], 0);
    EXPECT_EQ(HapticKinds(j), (std::vector<int>{4, 1}));
    EXPECT_EQ(j["levels"], nlohmann::json::parse(R"([{"scene": 0, "level": 1, "result": "won"},
                                                    {"scene": 1, "level": 2}])"));
    EXPECT_EQ(Analytics(j),
              (std::vector<std::pair<int, std::string>>{{1, "start"}, {1, "complete"}, {2, "start"}}));
    EXPECT_EQ(j["prefs"]["int"]["level"], 1);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 2);
}

TEST(DuelRunsTest, FourLostDuelsLoseAndTheButtonReloadsTheSameLevel) {
    testsupport::TempDir dir;
    const auto j = PlayDuels(dir, "lose_four.json");
    EXPECT_EQ(j["log"]["error"], 0);
    // A failure pulse at each of the four hits, and the lose screen's own.
    EXPECT_EQ(HapticKinds(j), (std::vector<int>{3, 3, 3, 3, 3}));
    EXPECT_EQ(j["levels"], nlohmann::json::parse(R"([{"scene": 0, "level": 1, "result": "lost"},
                                                    {"scene": 0, "level": 1}])"));
    EXPECT_EQ(Analytics(j),
              (std::vector<std::pair<int, std::string>>{{1, "start"}, {1, "failed"}, {1, "start"}}));
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
}

} // namespace
