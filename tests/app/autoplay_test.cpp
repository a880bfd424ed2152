/*
 * Checks the self-playing bot at three depths. The first tests call its decision, drag and option
 * functions directly with tables of cases. The next run the whole program headless through
 * PlayItself and read the JSON report and trace it leaves in a temporary folder. The last one
 * steps a runtime inside the test process and compares the recorded input with the buttons on
 * screen.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/prove.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_controller.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/player.h"
#include "tests/support/run_program.h"
#include "tests/support/runtime_fixture.h"

namespace {

using app::AutoplayMode;
using app::EncounterKind;
using formhand::HandStates;

// One row of the decision table: what the bot meets, the form shown there and the mode of play. An
// empty `expected` means the bot has no form to choose yet, as with an idle opponent.
struct FormCase {
    EncounterKind kind;
    HandStates form;
    AutoplayMode mode;
    std::optional<HandStates> expected;
};

TEST(AutoplayDecisionTest, EachEncounterGetsTheFormThatPassesItOrLosesTheDuel) {
    const FormCase cases[] = {
        {EncounterKind::Opponent, HandStates::Scissors, AutoplayMode::Win, HandStates::Rock},
        {EncounterKind::Opponent, HandStates::Rock, AutoplayMode::Win, HandStates::Paper},
        {EncounterKind::Opponent, HandStates::Paper, AutoplayMode::Win, HandStates::Scissors},
        {EncounterKind::Opponent, HandStates::Idle, AutoplayMode::Win, std::nullopt},
        {EncounterKind::Opponent, HandStates::Rock, AutoplayMode::Lose, HandStates::Scissors},
        {EncounterKind::Opponent, HandStates::Paper, AutoplayMode::Lose, HandStates::Rock},
        {EncounterKind::Opponent, HandStates::Scissors, AutoplayMode::Lose, HandStates::Paper},
        {EncounterKind::Opponent, HandStates::Idle, AutoplayMode::Lose, std::nullopt},
        {EncounterKind::Wall, HandStates::Idle, AutoplayMode::Win, HandStates::Rock},
        {EncounterKind::Rope, HandStates::Idle, AutoplayMode::Win, HandStates::Scissors},
        {EncounterKind::Slit, HandStates::Idle, AutoplayMode::Win, HandStates::Paper},
        // Playing to lose still gets through obstacles and tutorials, to reach the duels.
        {EncounterKind::Wall, HandStates::Idle, AutoplayMode::Lose, HandStates::Rock},
        {EncounterKind::Slit, HandStates::Idle, AutoplayMode::Lose, HandStates::Paper},
        {EncounterKind::Tutorial, HandStates::Paper, AutoplayMode::Win, HandStates::Paper},
        {EncounterKind::Tutorial, HandStates::Scissors, AutoplayMode::Lose, HandStates::Scissors},
        {EncounterKind::Tutorial, HandStates::Idle, AutoplayMode::Win, std::nullopt},
    };
    // The message names the row by its values, since all rows share one expectation.
    for (const FormCase& c : cases)
        EXPECT_EQ(app::FormFor(c.kind, c.form, c.mode), c.expected)
            << "kind " << static_cast<int>(c.kind) << ", form " << formhand::HandStateName(c.form)
            << ", mode " << static_cast<int>(c.mode);
}

TEST(AutoplayDecisionTest, TheDragStartsInTheTouchAreaAndPointsTheWorldDirectionOnScreen) {
    struct Case {
        engine::Vec2 direction; // world x, z
        engine::Vec2 to;
    };
    // A diagonal drag must be as long as a straight one, so each of its components is d / sqrt(2):
    // the two squares add up to d squared.
    const float d = app::Autoplay::kDragPixels;
    const float s = d / std::sqrt(2.0f);
    // Only the heading counts, not the length: (0, 7) ends where (0, 1) does, and (-2, 0) ends
    // exactly d to the left.
    const Case cases[] = {
        {{0.0f, 1.0f}, {540.0f, 480.0f + d}},  {{0.0f, 7.0f}, {540.0f, 480.0f + d}},
        {{1.0f, 0.0f}, {540.0f + d, 480.0f}},  {{-2.0f, 0.0f}, {540.0f - d, 480.0f}},
        {{0.0f, -1.0f}, {540.0f, 480.0f - d}}, {{1.0f, 1.0f}, {540.0f + s, 480.0f + s}},
        {{0.0f, 0.0f}, {540.0f, 480.0f + d}}, // no direction: straight ahead
    };
    for (const Case& c : cases) {
        const app::JoystickDrag drag = app::DragToward(c.direction);
        // The start is a fixed point and is compared exactly; the end comes from a normalized
        // direction, so it gets a small tolerance for rounding.
        EXPECT_EQ(drag.from, (engine::Vec2{540.0f, 480.0f}));
        EXPECT_NEAR(drag.to.x, c.to.x, 1e-3f) << c.direction.x << ", " << c.direction.y;
        EXPECT_NEAR(drag.to.y, c.to.y, 1e-3f) << c.direction.x << ", " << c.direction.y;
        // The whole drag stays in the joystick's touch area, the lower half of the canvas.
        EXPECT_LT(drag.to.y, 960.0f);
        // The drags along +z and -z bound kDragPixels: 480 + d < 960 and 480 - d > 0 both need d
        // below 480.
        EXPECT_GT(drag.to.y, 0.0f);
    }
}

TEST(AutoplayOptionsTest, AutoplayTakesAnOptionalModeAndLevelsNeedIt) {
    struct Case {
        std::vector<std::string> args;
        std::string mode;
        std::optional<int> levels;
        bool ok;
    };
    // In the rows that must fail, mode and levels are only placeholders: they are not compared.
    const Case cases[] = {
        {{"--autoplay"}, "win", std::nullopt, true},
        {{"--autoplay=lose", "--levels", "3"}, "lose", 3, true},
        {{"--autoplay=win", "--levels=300"}, "win", 300, true},
        {{"--autoplay=draw"}, "", std::nullopt, false},
        {{"--levels", "3"}, "", 3, false},
        {{"--autoplay", "--levels", "0"}, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const app::ParseResult r = app::ParseOptions(c.args);
        // An empty error text is the sign of success, so this one check covers both accepted and
        // refused arguments.
        EXPECT_EQ(r.error.empty(), c.ok) << c.args.front() << ": " << r.error;
        if (c.ok) {
            EXPECT_EQ(r.options.autoplay, c.mode);
            EXPECT_EQ(r.options.levels, c.levels);
        }
    }
}

// ---- whole runs of the program --------------------------------------------------------------------------

struct ProgramRun {
    // The exit code and output are there for any run; the two JSON values stay null when their
    // file cannot be opened.
    testsupport::ProgramResult program;
    nlohmann::json report;
    nlohmann::json trace;
};

// A headless run of the program with its report and trace.
ProgramRun PlayItself(const testsupport::TempDir& dir, const std::string& args) {
    // Report and trace go into the caller's folder, so runs with separate folders cannot read each
    // other's files.
    const auto report = dir.Path() / "r.json";
    const auto trace = dir.Path() / "t.json";
    ProgramRun r{testsupport::RunFormhand("--headless --data-dir " + dir.Path().string() + " --report " +
                                          report.string() + " --trace " + trace.string() + " " + args),
                 {},
                 {}};
    if (std::ifstream f(report); f)
        r.report = nlohmann::json::parse(f);
    if (std::ifstream f(trace); f)
        r.trace = nlohmann::json::parse(f);
    return r;
}

// Counts the trace events named exactly "hit". Each event must have a name, because looking up a
// key in const JSON does not add a missing one.
size_t Hits(const nlohmann::json& trace) {
    size_t hits = 0;
    for (const auto& e : trace["traceEvents"])
        hits += e["name"] == "hit" ? 1 : 0;
    return hits;
}

// The level scenes of an assets folder's build list.
std::vector<std::string> LevelScenes(const std::string& assets) {
    std::ifstream f(assets + "/build.json");
    std::vector<std::string> scenes = nlohmann::json::parse(f)["scenes"];
    // The first entry of the list is not a level. Without it, index 0 here is level scene 0, as in
    // the results of the report.
    scenes.erase(scenes.begin());
    return scenes;
}

TEST(AutoplayRunTest, TheFixtureDuelsAreWonInOrderAndPlayWrapsToTheSecondLevel) {
    testsupport::TempDir dir;
    const ProgramRun r = PlayItself(dir, "--assets tests/fixtures/duels --autoplay --levels 3");
    ASSERT_EQ(r.program.exitCode, 0) << r.program.output;
    EXPECT_EQ(r.report["log"]["error"], 0) << r.program.output;
    // Two level scenes serve three levels: after scene 1 is won, play returns to scene 1 and not
    // to scene 0, while the level number goes on to 3.
    EXPECT_EQ(r.report["autoplay"]["results"], nlohmann::json::parse(R"([
        {"scene": 0, "level": 1, "result": "won"},
        {"scene": 1, "level": 2, "result": "won"},
        {"scene": 1, "level": 3, "result": "won"}])"));
    // The key is spelled as the program stores it; correcting it here alone would break the
    // lookup.
    EXPECT_EQ(r.report["prefs"]["int"]["campaingDone"], 1);
    EXPECT_EQ(Hits(r.trace), 0u);
}

TEST(AutoplayRunTest, TheSpeedIsGivenByTheProgramsCpuTimeBesideTheClockOnTheWall) {
    testsupport::TempDir dir;
    const ProgramRun r = PlayItself(dir, "--assets tests/fixtures/duels --autoplay --levels 1");
    ASSERT_EQ(r.program.exitCode, 0) << r.program.output;
    const nlohmann::json& autoplay = r.report["autoplay"];
    // The type is checked first because get<double>() throws on a value that is not a number.
    ASSERT_TRUE(autoplay["cpu_seconds"].is_number()) << autoplay;
    const double cpu = autoplay["cpu_seconds"].get<double>();
    EXPECT_GT(cpu, 0.0);
    // Simulated time divided by CPU time: 30 simulated seconds in 2 CPU seconds would give 15. The
    // tolerance is relative, a millionth of the factor, so it fits slow and fast machines alike.
    EXPECT_NEAR(autoplay["cpu_speed_factor"].get<double>(), autoplay["simulated_seconds"].get<double>() / cpu,
                1e-6 * autoplay["cpu_speed_factor"].get<double>());
    EXPECT_NEAR(autoplay["speed_factor"].get<double>(),
                autoplay["simulated_seconds"].get<double>() / autoplay["wall_seconds"].get<double>(),
                1e-6 * autoplay["speed_factor"].get<double>());
}

TEST(AutoplayRunTest, PlayingToLoseLosesOnTheFourthHitAndReplaysTheSameLevel) {
    testsupport::TempDir dir;
    const ProgramRun once = PlayItself(dir, "--assets tests/fixtures/duels --autoplay=lose --levels 1");
    ASSERT_EQ(once.program.exitCode, 0) << once.program.output;
    EXPECT_EQ(once.report["autoplay"]["results"],
              nlohmann::json::parse(R"([{"scene": 0, "level": 1, "result": "lost"}])"));
    // One lost level takes exactly four hits, the last of which ends it.
    EXPECT_EQ(Hits(once.trace), 4u);

    // A folder of its own keeps the files of the first run out of the second.
    testsupport::TempDir again;
    const ProgramRun twice = PlayItself(again, "--assets tests/fixtures/duels --autoplay=lose --levels 2");
    ASSERT_EQ(twice.program.exitCode, 0) << twice.program.output;
    EXPECT_EQ(twice.report["log"]["error"], 0) << twice.program.output;
    EXPECT_EQ(twice.report["autoplay"]["results"], nlohmann::json::parse(R"([
        {"scene": 0, "level": 1, "result": "lost"},
        {"scene": 0, "level": 1, "result": "lost"}])"));
    // Two attempts of four hits each: the count starts afresh when the level is replayed.
    EXPECT_EQ(Hits(twice.trace), 8u);
    // Losing does not advance the stored progress.
    EXPECT_EQ(twice.report["prefs"]["int"]["level"], 0);
}

TEST(AutoplayRunTest, EveryLevelOfTheBuildIsWonInOrderThenPlayWrapsToTheFirstLevelAfterTheTutorial) {
    // The levels are read from the build list, so the expected results follow it when levels are
    // added or removed.
    const std::vector<std::string> levels = LevelScenes("assets");
    testsupport::TempDir dir;
    const int count = static_cast<int>(levels.size());
    // One level more than the build has, to reach the wrap: with 12 level scenes, 13 levels are
    // played, and the last is scene 1 as level 13.
    const ProgramRun r = PlayItself(dir, "--autoplay --levels " + std::to_string(count + 1));
    ASSERT_EQ(r.program.exitCode, 0) << r.program.output;
    EXPECT_EQ(r.report["log"]["error"], 0) << r.program.output;
    nlohmann::json expected = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        expected.push_back({{"scene", i}, {"level", i + 1}, {"result", "won"}});
    // Once the campaign is done, play goes on from the second level scene, the level number still growing.
    expected.push_back({{"scene", 1}, {"level", count + 1}, {"result", "won"}});
    EXPECT_EQ(r.report["autoplay"]["results"], expected);
    EXPECT_EQ(r.report["prefs"]["int"]["campaingDone"], 1);
}

TEST(AutoplayRunTest, TheBotGetsThroughEachObstacleAndALevelThatCannotBeWonEndsTheRunWithAnError) {
    // A level without key opponents never ends: the bot goes through the wall, the rope and the slit in
    // order at the first try, then names the level and the run fails.
    testsupport::TempDir dir;
    // A single level is enough, as the run ends by its time limit and not by a result.
    const ProgramRun r = PlayItself(dir, "--assets tests/fixtures/obstacles --autoplay --levels 1");
    EXPECT_EQ(r.program.exitCode, 1) << r.program.output;
    // The text includes the 300 s limit, so a change to the limit or the wording must be made here
    // too.
    EXPECT_NE(r.program.output.find("Autoplay: level 1 (scene 0) had no result within 300 s"),
              std::string::npos)
        << r.program.output;
    EXPECT_EQ(r.report["autoplay"]["timed_out"], true);
    // Collects the interaction changes in trace order, leaving out the returns to None. Because
    // the whole list is compared, a second try at an obstacle would show up as an extra entry and
    // fail.
    std::vector<std::string> encounters;
    for (const auto& e : r.trace["traceEvents"])
        if (e["name"].get<std::string>().rfind("CurremtInteraction ", 0) == 0 &&
            e["name"] != "CurremtInteraction None")
            encounters.push_back(e["name"]);
    EXPECT_EQ(encounters, (std::vector<std::string>{"CurremtInteraction Wall", "CurremtInteraction Rope",
                                                    "CurremtInteraction Slit"}));
    EXPECT_EQ(Hits(r.trace), 0u);
}

// tests/fixtures/locks: a wall at z 10 locks a form button, a key scissors hand waits at z 25. In Lvl_0 the
// wall locks the rock button, and only the rock breaks it; in Lvl_1 it locks the paper button.
TEST(AutoplayRunTest, FormsAreChosenByTappingTheButtonsOnScreenSoALockedButtonCannotBeChosen) {
    const struct {
        int scene;
        bool rockSeen;
        std::string result;
    } cases[] = {{0, false, ""}, {1, true, "won"}};
    // In scene 0 the bot needs the very form that is locked, so the level gets no result. In scene
    // 1 rock is free: it breaks the wall and then beats the scissors hand.
    for (const auto& c : cases) {
        SCOPED_TRACE("Lvl_" + std::to_string(c.scene));
        // Both cases play in this one process, so process-wide values left by the first must be
        // cleared before the second builds its runtime.
        engine::StaticState::ResetAll();
        // Declared before the runtime, so the folder is removed only after the runtime is
        // destroyed.
        testsupport::TempDir data;
        engine::StandardRuntime runtime(app::QuietHeadlessConfig("tests/fixtures/locks", data.Path()));
        TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
        runtime.AddSubsystem(std::make_unique<app::Autoplay>(runtime, AutoplayMode::Win, 1));
        auto* input = runtime.GetSubsystem<engine::InputSystem>();
        // Recording starts before the first frame, so no tap of the bot is missed.
        input->StartRecording();
        ASSERT_TRUE(runtime.LoadMainScene());
        formhand::GameManager::PlayFromScene(c.scene);
        bool rockSeen = false;
        // A start value that no tap on the canvas can match: (-1, -1) is about 1.41 away from the
        // corner (0, 0), more than the 1 unit allowed below.
        engine::Vec2 rockButton{-1.0f};
        // At most 1200 frames. The locked case depends on this bound, as no result ends its level.
        for (int frame = 0; frame < 60 * 20 && !runtime.QuitRequested(); ++frame) {
            runtime.Step();
            // Looked up again each frame, since the hand may not exist yet while scenes load.
            const auto* player = runtime.GetWorld().FindFirst<formhand::Player>();
            rockSeen |= player && player->HandFormation->HandState == HandStates::Rock;
            for (engine::Button* button : runtime.GetWorld().FindAll<engine::Button>())
                if (formhand::UIController::FormChosenBy(*button) == HandStates::Rock)
                    rockButton = engine::ui::WorldRect(button->Owner()).Center();
        }
        EXPECT_EQ(rockSeen, c.rockSeen);
        const auto& runs = formhand::GameManager::LevelRuns();
        // Stops the test here if no level was started, as back() on an empty list is undefined.
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().result, c.result);
        // No key is pressed; a second finger taps the rock button where it is drawn.
        size_t rockTaps = 0;
        // Goes through everything recorded in the run, comparing each press with the last known
        // centre of the rock button.
        for (const engine::TimedInputEvent& e : input->Recorded()) {
            EXPECT_NE(e.event.kind, engine::InputEventKind::KeyDown) << e.event.key;
            rockTaps += e.event.kind == engine::InputEventKind::PointerDown && e.event.pointerId == 1 &&
                        glm::length(e.event.position - rockButton) < 1.0f;
        }
        // Required in both cases: in scene 0 the bot does tap rock, and the form still never
        // appears, which shows that the lock held.
        EXPECT_GT(rockTaps, 0u);
        // Shut down before the next case resets the process-wide values.
        runtime.Shutdown();
    }
}

} // namespace
