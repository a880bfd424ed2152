/*
 * Starts the built program as a child process with different command lines, then judges each run
 * by its exit code, its joined stdout and stderr, and the JSON report, trace and settings it
 * leaves in a temporary folder. The tests share no state: each makes its own TempDir, plants there
 * the files its case needs, runs, then reads back what came out. Across the cases, exit code 0 is
 * a completed run, 1 a path, scene or data folder that cannot be used, 2 a bad command line and 3
 * progress that could not be saved. The two OptionsTest cases call the option code directly
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "app/options.h"
#include "engine/storage/data_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Result = testsupport::ProgramResult;

// Runs the built program with the given arguments (stdout and stderr together).
Result RunProgram(const std::string& args) {
    return testsupport::RunFormhand(args);
}

// A missing or empty file makes parse throw, which fails the test with a parse error. Callers
// therefore check the exit code first, so that a failed run shows its own output instead.
nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f);
}

// At 60 frames to the simulated second, 2 seconds are 2 * 60 = 120 frames, however long the run
// takes on the clock. The small tolerance on simulated_seconds leaves room for rounding.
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
    // Only the presence of these two is checked: wall_seconds differs from run to run, and this
    // test makes no demand on the error count.
    EXPECT_TRUE(j["log"].contains("error"));
    EXPECT_TRUE(j.contains("wall_seconds"));
    // The start-up services survive every scene load; the report lists them as the run ended.
    EXPECT_EQ(j["persistent_objects"],
              nlohmann::json::array({"TovrinTools.Core.Helpers.AppVersion", "TovrinTools.Core.Helpers.Device",
                                     "TovrinTools.Core.DesignPatterns.Helpers.StateMachineUpdater"}));
    const auto t = ReadJson(trace);
    ASSERT_TRUE(t["traceEvents"].is_array());
    // Index 0 matters here: loading the Main scene must be the very first event of the trace,
    // ahead of anything a frame records.
    EXPECT_EQ(t["traceEvents"][0]["name"], "scene loaded: Main");
}

TEST(ProgramTest, AMisspeltFieldInTheMainSceneExitsWithOne) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "assets" / "scenes");
    // Each unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the program is started.
    std::ofstream(dir.Path() / "assets" / "build.json") << R"({"scenes": ["Start"]})";
    std::ofstream(dir.Path() / "assets" / "scenes" / "Start.json")
        << R"({"objects": [{"components": [{"type": "Camera", "fields": {"_fieldOfVeiw": 60}}]}]})";
    const Result r = RunProgram("--headless --frames 1 --assets " + (dir.Path() / "assets").string() +
                                " --data-dir " + dir.Path().string());
    // The message must lead to the exact place: the scene file, the index of the object, the index
    // of its component, then the component type and the unknown field. An unknown field ends the
    // run instead of being skipped.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(
                  "Start.json: objects[0].components[0].fields: \"Camera\" has no field \"_fieldOfVeiw\""),
              std::string::npos)
        << r.output;
}

// One rejected command line. The name becomes the end of a test name, so googletest needs it to be
// unique within the list and free of spaces and punctuation; the message is a part of the output,
// not the whole of it.
struct BadArgs {
    const char* name;
    const char* args;
    const char* message;
};

class BadArgsTest : public ::testing::TestWithParam<BadArgs> {};

// Both the specific complaint and the usage text have to appear, so a user sees what was wrong and
// what would be accepted.
TEST_P(BadArgsTest, PrintUsageAndExitWithTwo) {
    const Result r = RunProgram(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("usage: formhand"), std::string::npos);
}

// The last argument names the cases after their first field, giving for instance
// Cases/BadArgsTest.PrintUsageAndExitWithTwo/Negative instead of a bare index.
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
    // A usable data folder goes with each case but the one that tests --data-dir itself, so that
    // only the path under test can be the reason for the failure. It lies beside the planted file
    // and folder, which have to stay unchanged.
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
    // The planted file and folder are shared by all the cases and checked again after each run, so
    // damage is reported under the arguments that caused it. The last case also shows that a
    // missing parent folder of the report is an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunProgram("--headless --frames 2 " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        std::ifstream in(taken);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        // A folder given as the report path must not receive a file inside it either.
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

TEST(OptionsTest, TheReadmesTableNamesEveryOptionOfTheHelpAndTheHelpPromisesNothingMissing) {
    std::ifstream f(std::string(FORMHAND_SOURCE_DIR) + "/README.md");
    std::string table, line;
    // Only table rows that open with an option in backticks are gathered; other mentions in the
    // README do not count as documentation of it.
    while (std::getline(f, line))
        if (line.rfind("| `--", 0) == 0)
            table += line + "\n";
    // An empty table means that the README could not be read or its rows changed their form, which
    // is clearer to report here than as one failure for each option.
    ASSERT_FALSE(table.empty());
    std::istringstream usage(app::Usage());
    int options = 0;
    while (std::getline(usage, line)) {
        if (line.rfind("  --", 0) != 0)
            continue;
        ++options;
        // Cuts the name out after the two spaces of indent: in a line starting "  --frames N" the
        // next space is at 10, so 10 - 2 = 8 characters are taken, "--frames". Without a later
        // space the cut runs to the end of the line.
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        // Only the opening backtick is part of the search, so a row may go on with the option's
        // value before its closing one.
        EXPECT_NE(table.find("`" + name), std::string::npos) << name << " is not in the README's table";
        EXPECT_EQ(line.find("not available"), std::string::npos) << line;
    }
    // Keeps the loop from passing without having checked anything, should the indent of the usage
    // lines change.
    EXPECT_GT(options, 0);
}

// Covers both ways to give a value, as the next argument and after an equals sign, along with a
// flag that takes none. The values are dereferenced below, so a parse error ends the test first.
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
    // The newline belongs to the searched text: without it "Level count 12" would also be found in
    // "Level count 120".
    EXPECT_NE(r.output.find("Level count 12\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CurrentLevelId 0\n"), std::string::npos) << r.output;
    const auto j = ReadJson(report);
    EXPECT_EQ(j["log"]["error"], 0);
    // Two counts run side by side: level is the index of the scene, from 0, and levelBar is the
    // number shown as the level, from 1. The report's levels, its game section and the analytics
    // use the shown number for "level".
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
    // The comparison is exact, so the entry must have no "result": the level is still being played
    // when the run ends.
    EXPECT_EQ(j["levels"], nlohmann::json::parse(R"([{"scene": 0, "level": 1}])"));
    EXPECT_EQ(j["analytics"][0]["level"], 1);
    EXPECT_EQ(j["analytics"][0]["event"], "start");
    const auto& game = j["game"];
    EXPECT_EQ(game["scene"], 0);
    EXPECT_EQ(game["level"], 1);
    EXPECT_EQ(game["in_interaction"], false);
    const auto& player = game["player"];
    // Ends the test before the position is indexed, because reading a missing key of a const JSON
    // object is undefined behaviour in this library.
    ASSERT_TRUE(player.is_object()) << game.dump();
    // Up the screen is +z on the ground: the hand went far ahead and a little to the right.
    EXPECT_GT(player["position"][2].get<double>(), 5.0);
    EXPECT_GT(player["position"][0].get<double>(), 0.0);
    // Bounds the sideways drift by the way covered instead of a fixed distance: a hand at z = 8
    // must be at x below 2.
    EXPECT_LT(player["position"][0].get<double>(), player["position"][2].get<double>() / 4);
    EXPECT_EQ(player["hp"], 1.0);
    EXPECT_EQ(player["interaction"], "None");
    const auto t = ReadJson(trace);
    // The whole trace is searched, since the place of this event among the others is not fixed.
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
    // The level abandoned by the reload is closed as "left", and the fresh attempt opens a second
    // entry without a result. Neither counts as a win, so both stored numbers below keep their
    // first values.
    EXPECT_EQ(j["levels"], nlohmann::json::parse(
                               R"([{"scene": 0, "level": 1, "result": "left"}, {"scene": 0, "level": 1}])"));
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
    // The hand had run ahead; the reloaded level has it at the start again.
    EXPECT_LT(std::abs(j["game"]["player"]["position"][2].get<double>()), 0.1);
}

TEST(ProgramTest, TheStoredProgressCarriesOverToTheNextRun) {
    testsupport::TempDir dir;
    // The two numbers are set apart on purpose, 1 and 6, so that a mix-up shows: the scene loaded
    // must follow level and the analytics must follow levelBar. The key campaingDone has to come
    // back spelled exactly as stored.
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
        // The inner block closes the stream before the run starts; otherwise the end of the file
        // could still be in its buffer.
        std::ofstream f(dir.Path() / "settings.json");
        f << R"({"int": {"level": 1, "levelBar": 6, "campaingDone": 1)";
        // The loop adds k0 to k299999 after the three keys already written, which makes the 300003
        // expected below. Each entry brings its own leading comma, so none is left over before the
        // closing brace.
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

// Reads the bytes without any translation, so that comparisons with stored text are exact. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Drops the newlines at the end first, then takes what follows the last one left: "a\nb\n" becomes
// "a\nb" and gives "b". With no newline left, rfind returns npos and npos + 1 wraps to 0, so a
// single line, or empty output, comes back whole.
std::string LastLine(const std::string& output) {
    const std::string text = output.substr(0, output.find_last_not_of('\n') + 1);
    return text.substr(text.rfind('\n') + 1);
}

// A run never waits on them: a regression fails in bounded time instead of holding the tests.
constexpr const char* kBounded = "timeout 60 ";

// Stored settings that cannot be read stop the run before it plays, and stay as they are; only a file read
// and found wrong is set aside.
TEST(ProgramTest, StoredSettingsThatCannotBeReadStopTheRunAndStayAsTheyAre) {
    // Each case plants something other than a regular file where settings.json belongs. The "{}"
    // in the expected line stands for that path and must be there once: the replacement below
    // throws if it finds none. The plant functions return void, as ASSERT_EQ requires, and capture
    // nothing, so that they convert to plain function pointers.
    const struct {
        const char* what;
        const char* args;
        void (*plant)(const std::filesystem::path& at, const std::filesystem::path& elsewhere);
        const char* line;
    } cases[] = {
        {"a pipe, played", "--headless --frames 3",
         [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "formhand: {}: is not a regular file; the stored settings there are left as they are"},
        {"a pipe, validated", "--validate",
         [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "{}: is not a regular file; the stored settings there are left as they are"},
        {"a folder", "--headless --frames 3",
         [](const auto& at, const auto&) { std::filesystem::create_directories(at); },
         "formhand: {}: is not a regular file; the stored settings there are left as they are"},
        {"a link", "--headless --frames 3",
         [](const auto& at, const auto& elsewhere) { std::filesystem::create_symlink(elsewhere, at); },
         "formhand: {}: is a symbolic link, not followed; the stored settings there are left as they are"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        // Lies outside the data folder and holds valid settings, so a run that followed the link
        // would find something it could use and play on.
        const auto elsewhere = dir.Path() / "elsewhere.json";
        std::ofstream(elsewhere) << R"({"int": {"level": 2}})";
        const auto data = dir.Path() / "data";
        std::filesystem::create_directories(data);
        const auto file = data / "settings.json";
        c.plant(file, elsewhere);
        // symlink_status looks at the link itself; status would follow it and report a regular
        // file. The type is taken before the run and compared after it, which shows that the entry
        // was neither replaced nor moved away.
        const auto type = std::filesystem::symlink_status(file).type();
        // Opening a pipe for reading blocks until something writes to it, and nothing here does.
        // If the program tried that, timeout would end it with code 124 and the check for 1 would
        // fail.
        const Result r =
            testsupport::RunFormhand(std::string(c.args) + " --data-dir " + data.string(), kBounded);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        std::string line = c.line;
        line.replace(line.find("{}"), 2, file.string());
        EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        // No analytics file means that the run stopped before a level was started.
        EXPECT_FALSE(std::filesystem::exists(data / "analytics.jsonl"));
        EXPECT_EQ(ReadText(elsewhere), R"({"int": {"level": 2}})");
    }
}

// Saves that fail (a full disk, a data folder that cannot be made) leave the last good file, and the run
// ends with a line saying its progress is lost and exit code 3.
TEST(ProgramTest, ARunWhoseProgressCouldNotBeSavedSaysSoLastAndExitsWithThree) {
    testsupport::TempDir dir;
    std::ofstream(dir.Path() / "taken") << "kept";
    // The full disk is imitated by a file size limit of 0. A write past the limit normally kills
    // the process with SIGXFSZ; with that signal ignored, which exec passes on to the program, the
    // write fails with "File too large" instead. In the second case a parent of the folder is a
    // regular file. Unlike --data-dir naming a file itself, which is refused with 1, this run
    // plays and ends with 3.
    const struct {
        const char* what;
        std::filesystem::path data;
        const char* shell;
        const char* reason;
    } cases[] = {
        {"a full disk", dir.Path() / "full", "trap '' XFSZ; ulimit -f 0; exec ",
         "cannot be written (File too large)"},
        {"a data folder inside a file", dir.Path() / "taken" / "data", "",
         "cannot be written (Not a directory)"},
    };
    const std::string stored = R"({"float":{},"int":{"level":1,"levelBar":2},"string":{}})";
    std::filesystem::create_directories(dir.Path() / "full");
    std::ofstream(dir.Path() / "full" / "settings.json") << stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r =
            testsupport::RunFormhand("--headless --frames 3 --data-dir " + c.data.string(), c.shell);
        EXPECT_EQ(r.exitCode, 3) << r.output;
        // Compared as a whole line, not searched for, so nothing may be printed after the loss of
        // progress is reported.
        EXPECT_EQ(LastLine(r.output), "formhand: the progress of this run could not be saved: " +
                                          (c.data / "settings.json").string() + ": " + c.reason)
            << r.output;
    }
    // The old settings must be there byte for byte: a failed save may not truncate or half replace
    // them.
    EXPECT_EQ(ReadText(dir.Path() / "full" / "settings.json"), stored);
    EXPECT_EQ(ReadText(dir.Path() / "taken"), "kept");
}

// One run at a time on a data folder: a second one stops before it reads or writes anything there.
TEST(ProgramTest, ASecondRunOnTheSameDataFolderStopsBeforeItPlays) {
    testsupport::TempDir dir;
    const std::string stored = R"({"float":{},"int":{"level":1,"levelBar":2},"string":{}})";
    std::ofstream(dir.Path() / "settings.json") << stored;
    const std::string line = "formhand: another run holds the data folder " + dir.Path().string() +
                             " (its lock " + (dir.Path() / "formhand.lock").string() +
                             "); one run at a time saves progress there";
    {
        // The test process itself plays the first run by holding the lock. The block sets its
        // lifetime: the lock is given up at the closing brace, before the last run below.
        engine::DataFolderLock held(dir.Path());
        // Validation is refused as well as play, although it plays no level.
        for (const char* args : {"--headless --frames 3", "--validate"}) {
            SCOPED_TRACE(args);
            const Result r = RunProgram(std::string(args) + " --data-dir " + dir.Path().string());
            EXPECT_EQ(r.exitCode, 1) << r.output;
            EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
            EXPECT_EQ(ReadText(dir.Path() / "settings.json"), stored);
            EXPECT_FALSE(std::filesystem::exists(dir.Path() / "analytics.jsonl"));
        }
    }
    // The same folder is accepted once the lock is gone, which shows that the lock alone caused
    // the refusals.
    const Result r = RunProgram("--headless --frames 3 --data-dir " + dir.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Without HOME and XDG_DATA_HOME the progress goes to $TMPDIR/formhand only when that folder is the user's
// alone; otherwise the run asks for --data-dir.
TEST(ProgramTest, TheSharedFallbackFolderIsUsedOnlyWhenItIsTheUsersOwn) {
    const struct {
        const char* what;
        bool openToAll;
        int exitCode;
    } cases[] = {{"missing", false, 0}, {"open to all", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir tmp;
        const auto folder = tmp.Path() / "formhand";
        // The mode is set explicitly because create_directories is subject to the umask and might
        // not leave the folder open to all.
        if (c.openToAll) {
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::all);
        }
        // No --data-dir is given, and env removes both variables for this child alone, which
        // leaves TMPDIR as the place to fall back to. The test's own environment stays as it is.
        const Result r = testsupport::RunFormhand(
            "--headless --frames 3", "env -u HOME -u XDG_DATA_HOME TMPDIR=" + tmp.Path().string() + " ");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        if (c.openToAll) {
            EXPECT_NE(r.output.find("formhand: " + folder.string() +
                                    ": in a shared temporary directory and not a folder of this user's "
                                    "alone (mode 0700), so not used; give the folder for the progress with "
                                    "--data-dir"),
                      std::string::npos)
                << r.output;
            EXPECT_FALSE(std::filesystem::exists(folder / "settings.json"));
        } else {
            // The missing folder is created by the run with mode 0700, so a later run would find
            // it fit for use by the same check.
            EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / "settings.json"));
        }
    }
}

// A level of tests/fixtures/duels played by an input script, with its report.
nlohmann::json PlayDuels(const testsupport::TempDir& dir, const char* script) {
    const auto report = dir.Path() / "r.json";
    const Result r = RunProgram("--headless --assets tests/fixtures/duels --input tests/fixtures/duels/" +
                                std::string(script) + " --data-dir " + dir.Path().string() + " --report " +
                                report.string());
    // EXPECT is used because ASSERT needs a function returning void. After a failed run without a
    // report, ReadJson throws and ends the test.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return ReadJson(report);
}

// Keeps the pulses in the order of the report, so comparing the list checks their number and
// sequence as well as their kinds.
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
    // The win closes the first entry and the button opens the next, still unfinished one.
    // "complete" carries the number of the level just won, 1, and only the following "start"
    // carries 2; both stored numbers move up by one.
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
    // After a loss the same scene and shown number are opened again, and the stored progress stays
    // at 0 and 1. The second "start" in the analytics therefore carries level 1 once more.
    EXPECT_EQ(j["levels"], nlohmann::json::parse(R"([{"scene": 0, "level": 1, "result": "lost"},
                                                    {"scene": 0, "level": 1}])"));
    EXPECT_EQ(Analytics(j),
              (std::vector<std::pair<int, std::string>>{{1, "start"}, {1, "failed"}, {1, "start"}}));
    EXPECT_EQ(j["prefs"]["int"]["level"], 0);
    EXPECT_EQ(j["prefs"]["int"]["levelBar"], 1);
}

} // namespace
