// A recorded run replays to the same report: the same input, haptics, analytics and scenes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input/input.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "tests/engine/gfx/virtual_display.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The built program with `args` and a data directory of its own; its exit code.
int RunProgram(const std::string& args, const testsupport::TempDir& data) {
    // The shell splits this string at blanks, which is how several options fit in `args`. Both
    // output streams end in out.txt of the data directory, where a test can search the messages.
    const std::string cmd = std::string(FORMHAND_BIN_DIR) + "/formhand --headless --data-dir " +
                            (data.Path() / "data").string() + " " + args + " >" +
                            (data.Path() / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512. A status that is no normal exit becomes -1, which matches none of the codes the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing or malformed file makes parse throw, which fails the calling test.
json ReadJson(const fs::path& p) {
    std::ifstream f(p);
    return json::parse(f);
}

// What a replay must reproduce.
void ExpectSameRun(const json& original, const json& replay) {
    // operator[] on a const json needs the key to exist, so its presence is checked first. The
    // assertion returns from this helper alone; the caller goes on with the failure recorded.
    ASSERT_TRUE(original.contains("input"));
    // A window's events are not script events; all of them are in the replay.
    EXPECT_EQ(original["input"]["events"], replay["input"]["events"]);
    EXPECT_EQ(replay["input"]["events"], replay["input"]["script_events"]);
    // value() yields null for an absent key, so a key that neither report has compares equal,
    // while a value in just one of them fails.
    for (const char* key : {"haptics", "analytics", "scenes_loaded", "frames", "camera_switches"})
        EXPECT_EQ(original.value(key, json()), replay.value(key, json())) << key;
}

TEST(RecordOption, AHeadlessRunRecordsAScriptThatReplaysToTheSameReport) {
    // Each run gets its own data directory, so nothing the first run stores can change the replay.
    // The scripts lie in a third one.
    testsupport::TempDir dir, first, second;
    const fs::path script = dir.Path() / "script.json", recorded = dir.Path() / "recorded.json";
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the program starts.
    std::ofstream(script) << R"([
        { "time": 0.3, "event": "pointer_down", "x": 540, "y": 400 },
        { "time": 0.31, "event": "pointer_move", "x": 700, "y": 700, "pointer": 0 },
        { "time": 1.0, "event": "pointer_up", "x": 700, "y": 700 },
        { "time": 1.2, "event": "key_down", "key": "Q" },
        { "time": 1.25, "event": "key_up", "key": "Q" },
        { "time": 1.5, "event": "pointer_down", "x": 100, "y": 100, "pointer": 2 },
        { "time": 1.6, "event": "pointer_up", "x": 100, "y": 100, "pointer": 2 } ])";
    const fs::path originalReport = first.Path() / "report.json",
                   replayReport = second.Path() / "report.json";
    ASSERT_EQ(RunProgram("--seconds 2.5 --input " + script.string() + " --record " + recorded.string() +
                             " --report " + originalReport.string(),
                         first),
              0);
    const json events = ReadJson(recorded);
    // An assertion that stops the test, because the lines below index into the array.
    ASSERT_EQ(events.size(), 8u) << "seven events and the end";
    EXPECT_EQ(events[5]["pointer"], 2);
    EXPECT_EQ(events[3]["key"], "Q");
    EXPECT_EQ(events.back()["event"], "end");
    // The end may be off by one frame at 60 per second: about 2.483 to 2.517 passes.
    EXPECT_NEAR(events.back()["time"].get<double>(), 2.5, 1.0 / 60);
    // Each event stamped with the frame that saw it: no earlier than asked, within one frame.
    const json asked = ReadJson(script);
    for (size_t i = 0; i < asked.size(); ++i) {
        // The 1e-9 absorbs rounding. The move asked for at 0.31 passes with a stamp from 0.31 up
        // to just under 0.3267.
        EXPECT_GE(events[i]["time"].get<double>() + 1e-9, asked[i]["time"].get<double>()) << i;
        EXPECT_LT(events[i]["time"].get<double>(), asked[i]["time"].get<double>() + 1.0 / 60) << i;
    }
    // No length given: the replay lasts as long as the recorded run.
    ASSERT_EQ(RunProgram("--input " + recorded.string() + " --report " + replayReport.string(), second), 0);
    ExpectSameRun(ReadJson(originalReport), ReadJson(replayReport));
}

TEST(RecordOption, ARecordingThatCannotBeWrittenFailsTheRunAndLeavesNoPart) {
    testsupport::TempDir dir;
    // The folder "missing" is not created here, so the file has no place to be opened in.
    const fs::path target = dir.Path() / "missing" / "recorded.json";
    EXPECT_EQ(RunProgram("--frames 2 --record " + target.string(), dir), 1);
    std::ifstream out(dir.Path() / "out.txt");
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("cannot write the input recording " + target.string()), std::string::npos) << text;
    // A run that created the folder in order to write would fail here.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST(RecordOption, AnEndEntryMustCloseTheScript) {
    testsupport::TempDir dir;
    const fs::path script = dir.Path() / "script.json";
    std::ofstream(script)
        << R"([ { "time": 1, "event": "end" }, { "time": 2, "event": "key_down", "key": "Q" } ])";
    // A script that is refused gives 2, apart from the 1 of a recording that could not be written.
    EXPECT_EQ(RunProgram("--frames 1 --input " + script.string(), dir), 2);
}

// SDL copies the event into its queue, so a local one may be passed. It returns 1 when queued, 0
// when filtered out and a negative value on error. A failure leaves this function but not the
// caller's loop.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A windowed run under a virtual display, fed window events, recorded as the program records: its report
// and the report of the recording replayed headless agree.
TEST(RecordOption, AWindowedRunWithWindowEventsReplaysHeadlessToTheSameReport) {
    // Declared before the inner block, so the display outlives the runtime that draws on it.
    engine::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::TempDir dir, replayDir;
    const fs::path recorded = dir.Path() / "recorded.json";
    // Kept outside the block because the runtime is gone when the reports are compared.
    json original;
    {
        // Both variables must be set before the runtime is made: SDL and the GL driver read them
        // when they start.
        setenv("DISPLAY", display.Display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        engine::RuntimeConfig cfg = testsupport::ConfigFor("assets", dir);
        cfg.headless = false;
        engine::StandardRuntime runtime(cfg);
        TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
        auto* input = runtime.GetSubsystem<engine::InputSystem>();
        // Recording begins before the scene loads and before the first step, so it covers the run
        // from frame 0.
        input->StartRecording();
        ASSERT_TRUE(runtime.LoadMainScene());
        // At most one event is pushed per frame: press at 20, moves at 21 to 59, release at 60,
        // key down at 80 and up at 85. The drag goes from y 756 at frame 21 to 604 at frame 59;
        // window y grows downwards, so the pointer moves up.
        for (int frame = 0; frame < 150; ++frame) {
            SDL_Event e{};
            if (frame == 20 || frame == 60) {
                e.type = frame == 20 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = 270;
                e.button.y = frame == 20 ? 760 : 600;
                Push(e);
            } else if (frame > 20 && frame < 60) {
                e.type = SDL_MOUSEMOTION;
                e.motion.x = 270 + (frame - 20);
                e.motion.y = 760 - 4 * (frame - 20);
                Push(e);
            } else if (frame == 80 || frame == 85) {
                e.type = frame == 80 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.sym = SDLK_w;
                Push(e);
            }
            // The step comes after the push, so the event is already queued when its frame runs.
            runtime.Step();
        }
        runtime.Shutdown();
        // Built after Shutdown, yet inside the block, since the runtime must still exist here and
        // for the recording below.
        original = runtime.BuildReport();
        std::string error;
        ASSERT_TRUE(
            engine::WriteInputScript(recorded, input->Recorded(), runtime.GetTime().unscaledTime, error))
            << error;
        // Press and release, the 39 moves of frames 21 to 59, and the key's down and up: at least
        // 43.
        EXPECT_GE(input->Recorded().size(), 2u + 39u + 2u) << "the window may add moves of its own";
    }
    const fs::path replayReport = replayDir.Path() / "report.json";
    ASSERT_EQ(RunProgram("--input " + recorded.string() + " --report " + replayReport.string(), replayDir),
              0);
    ExpectSameRun(original, ReadJson(replayReport));
}

} // namespace
