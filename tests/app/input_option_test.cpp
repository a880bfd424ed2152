/*
 * Calls app::Run in the test process with input scripts it must refuse, then checks the exit code
 * and the text on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/run.h"
#include "engine/diag/log.h"

namespace {

// A script the program cannot play ends the run before it starts, with exit code 2 and the place named.
TEST(InputOption, AMalformedOrMissingScriptExitsWithCode2) {
    struct Case {
        const char* file;
        const char* message;
    };
    // One file is readable but has a bad event; the other does not exist.
    const Case cases[] = {
        {"tests/fixtures/input/bad_key.json",
         "formhand: tests/fixtures/input/bad_key.json: event 1: \"key\": expected the name of a key"},
        {"tests/fixtures/input/absent.json", "formhand: tests/fixtures/input/absent.json: cannot be read"},
    };
    const auto data = std::filesystem::temp_directory_path() / "formhand_input_option";
    for (const Case& c : cases) {
        app::Options options;
        options.headless = true;
        // Keeps the run to one frame should a script be accepted after all.
        options.frames = 1;
        options.inputFile = c.file;
        options.dataDir = data.string();
        // Capturing starts just before the run and ends just after, so each case sees only its own
        // messages.
        testing::internal::CaptureStderr();
        const int code = app::Run(options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::filesystem::remove_all(data);
}

} // namespace
