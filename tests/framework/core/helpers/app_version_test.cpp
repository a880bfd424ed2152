/*
 * Starts the engine with a chosen application version over stored settings and checks what
 * AppVersion reports and which callbacks it calls. The version and the class state are static and
 * outlive a runtime, so they are set before each start and put back after each test. The component
 * compares the running version with the stored one when it is created, and callbacks can be given
 * before or after that moment. Both orders are covered here.
 */
#include "framework/core/helpers/app_version.h"

#include <gtest/gtest.h>

#include "engine/standard/standard_runtime.h"
#include "tests/support/runtime_fixture.h"

namespace app_version_test {

using TovrinTools::Core::Helpers::AppVersion;
using Versions = std::vector<std::pair<std::string, std::string>>;

class AppVersionTest : public ::testing::Test {
protected:
    // Later tests in the same process read the same static values, so the real version is restored
    // as well as the class state.
    void TearDown() override {
        AppVersion::SetApplicationVersion(FORMHAND_VERSION);
        AppVersion::ResetClassState();
    }
};

// One start of the application with `version` over the stored settings in `dataDir`.
struct RunResult {
    bool updated;
    std::string previous;
    std::string stored;
    Versions calledAtOnce; // a callback given after start-up
    Versions calledLater;  // the same callback, after more frames
};

// The order matters: the reset drops what the last run left, and the version must be in place
// before AddComponent, which makes the check. WhenUpdated therefore comes after the check.
RunResult RunOnce(const testsupport::TempDir& dataDir, const std::string& version) {
    AppVersion::ResetClassState();
    AppVersion::SetApplicationVersion(version);
    engine::StandardRuntime rt(testsupport::ConfigFor("tests/fixtures/framework/singletons", dataDir));
    rt.GetWorld().CreateObject("Version")->AddComponent<AppVersion>();
    Versions calls;
    AppVersion::Instance()->WhenUpdated([&calls](const std::string& p, const std::string& c) {
        calls.push_back({p, c});
    });
    RunResult r{AppVersion::HasBeenUpdated(),
                AppVersion::PreviousVersion(),
                rt.GetSettings().GetString("AppVersion"),
                calls,
                {}};
    rt.RunFrames(3);
    // Copied again after three frames, so a callback that is repeated or delayed would make this
    // list differ from calledAtOnce.
    r.calledLater = calls;
    return r; // the runtime's end saves the settings
}

TEST_F(AppVersionTest, FirstSecondAndUpdatedRuns) {
    struct Case {
        const char* name;
        bool freshData;
        std::string version;
        bool updated;
        std::string previous;
    };
    // The rows depend on their order. The second and third reuse the directory of the row before,
    // so each sees the version stored last. With nothing stored the previous version counts as
    // 0.0.0, which is why a first run of 0.0.0 is no update.
    const Case cases[] = {
        {"first run", true, "1.0", true, "0.0.0"},
        {"second run, same version", false, "1.0", false, "1.0"},
        {"run after an update", false, "1.1", true, "1.0"},
        {"first run of version 0.0.0", true, "0.0.0", false, "0.0.0"},
    };
    std::unique_ptr<testsupport::TempDir> dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freshData)
            dir = std::make_unique<testsupport::TempDir>();
        const RunResult r = RunOnce(*dir, c.version);
        EXPECT_EQ(r.updated, c.updated);
        EXPECT_EQ(r.previous, c.previous);
        EXPECT_EQ(r.stored, c.version);
        const Versions expected = c.updated ? Versions{{c.previous, c.version}} : Versions{};
        EXPECT_EQ(r.calledAtOnce, expected);
        EXPECT_EQ(r.calledLater, expected);
    }
}

TEST_F(AppVersionTest, CallbacksGivenBeforeTheCheckRunOnceWhenUpdated) {
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update ? "updated" : "not updated");
        testsupport::TempDir dir;
        AppVersion::ResetClassState();
        AppVersion::SetApplicationVersion("2.0");
        engine::StandardRuntime rt(testsupport::ConfigFor("tests/fixtures/framework/singletons", dir));
        rt.GetSettings().SetString("AppVersion", update ? "1.9" : "2.0");
        // On an inactive object the component exists but its creation (the check) waits for activation.
        engine::SceneObject* holder = rt.GetWorld().CreateObject("Version");
        holder->SetActive(false);
        AppVersion* version = holder->AddComponent<AppVersion>();
        Versions calls;
        for (const char* tag : {"a", "b"})
            version->WhenUpdated([&calls, tag](const std::string& p, const std::string& c) {
                // The inner brackets make ":" + p a std::string first; tag + ":" would be a sum of
                // two pointers and not compile.
                calls.push_back({tag + (":" + p), c});
            });
        EXPECT_TRUE(calls.empty());
        holder->SetActive(true);
        rt.RunFrames(2);
        // The brackets round Versions keep the macro from splitting its arguments at the commas
        // inside the braces.
        EXPECT_EQ(calls, update ? (Versions{{"a:1.9", "2.0"}, {"b:1.9", "2.0"}}) : Versions{});
    }
}

} // namespace app_version_test
