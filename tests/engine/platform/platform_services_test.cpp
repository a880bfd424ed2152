#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "engine/diag/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/screen.h"
#include "engine/platform/tovrin_sdk.h"
#include "engine/standard/standard_runtime.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/runtime_fixture.h"

namespace uitest {
namespace {

using engine::Json;

class PlatformServicesTest : public RuntimeFixture {};

TEST_F(PlatformServicesTest, HapticPulsesAreLoggedTracedAndReported) {
    engine::LogCapture log;
    Rt().RunFrames(30);
    engine::Haptics::Play(4);
    Rt().RunFrames(30);
    engine::Haptics::Play(1);
    EXPECT_EQ(log.Texts(engine::LogLevel::Debug),
              (std::vector<std::string>{"Haptic pulse 4", "Haptic pulse 1"}));
    const Json haptics = Rt().BuildReport()["haptics"];
    ASSERT_EQ(haptics.size(), 2u);
    EXPECT_NEAR(haptics[0]["time"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(haptics[0]["kind"], 4);
    EXPECT_NEAR(haptics[1]["time"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(haptics[1]["kind"], 1);
    size_t traced = 0;
    for (const auto& e : Rt().GetTrace().Events())
        traced += e.value("name", "") == "haptic";
    EXPECT_EQ(traced, 2u);
}

TEST_F(PlatformServicesTest, LevelProgressionGoesToAJsonLinesFileAndTheReport) {
    Rt().RunFrames(6);
    TovrinSDK::Analytics.GetLevel(1).ProgressionStart();
    Rt().RunFrames(6);
    TovrinSDK::Analytics.GetLevel(1).ProgressionComplete();
    TovrinSDK::Analytics.GetLevel(2).ProgressionFailed();

    const std::vector<std::pair<int, std::string>> expected = {{1, "start"}, {1, "complete"}, {2, "failed"}};
    const Json reported = Rt().BuildReport()["analytics"];
    std::ifstream file(DataDir() / "analytics.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), expected.size());
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i]["level"], expected[i].first);
        EXPECT_EQ(lines[i]["event"], expected[i].second);
        EXPECT_EQ(lines[i], reported[i]);
    }
    EXPECT_NEAR(lines[0]["time"].get<double>(), 0.1, 1e-6);
}

TEST_F(PlatformServicesTest, AnUnwritableAnalyticsFileIsReportedOnceAndThePlayGoesOn) {
    std::filesystem::create_directories(DataDir() / "analytics.jsonl"); // a folder where the file should be
    engine::LogCapture log;
    for (int level = 1; level <= 3; ++level)
        TovrinSDK::Analytics.GetLevel(level).ProgressionStart();
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(Rt().BuildReport()["analytics"].size(), 3u);
}

// A full disk lets only part of a line through: that part is cut off again, so the lines before and after
// stay whole and apart.
TEST_F(PlatformServicesTest, ALineTheDiskCutsShortIsTakenBackAndTheNextStandsAlone) {
    const auto file = DataDir() / "analytics.jsonl";
    TovrinSDK::Analytics.GetLevel(1).ProgressionStart();
    engine::LogCapture log;
    {
        testsupport::FileSizeLimit full(std::filesystem::file_size(file) + 10);
        TovrinSDK::Analytics.GetLevel(2).ProgressionStart();
    }
    TovrinSDK::Analytics.GetLevel(3).ProgressionStart();
    EXPECT_TRUE(log.Contains("Cannot write the analytics file: " + file.string() + ": cannot be written"))
        << ::testing::PrintToString(log.Texts(engine::LogLevel::Warning));
    std::ifstream in(file);
    std::vector<int> levels;
    for (std::string line; std::getline(in, line);)
        levels.push_back(Json::parse(line).at("level").get<int>());
    EXPECT_EQ(levels, (std::vector<int>{1, 3}));
    EXPECT_EQ(Rt().BuildReport()["analytics"].size(), 3u);
}

// Entries planted at the analytics file's name: nothing is written through them, and the play goes on.
TEST(AnalyticsFileTest, WhatIsNotARegularFileOfItsOwnIsNeverWrittenThrough) {
    const struct {
        const char* what;
        void (*plant)(const std::filesystem::path& at, const std::filesystem::path& victim);
        const char* reason;
    } cases[] = {
        {"a link to another file",
         [](const auto& at, const auto& victim) { std::filesystem::create_symlink(victim, at); },
         "is a symbolic link, not followed"},
        {"a pipe", [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "cannot be written (No such device or address)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const auto victim = dir.Path() / "victim.txt";
        std::ofstream(victim) << "kept";
        const auto file = dir.Path() / "data" / "analytics.jsonl";
        std::filesystem::create_directories(file.parent_path());
        c.plant(file, victim);
        engine::RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/ui";
        cfg.dataDir = file.parent_path();
        engine::StandardRuntime rt(cfg);
        engine::LogCapture log;
        TovrinSDK::Analytics.GetLevel(1).ProgressionStart();
        EXPECT_EQ(
            log.Texts(engine::LogLevel::Warning),
            std::vector<std::string>{"Cannot write the analytics file: " + file.string() + ": " + c.reason});
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        EXPECT_EQ(rt.BuildReport()["analytics"].size(), 1u);
    }
}

TEST_F(PlatformServicesTest, TheScreenIsWhatTheRunWasGiven) {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = "tests/fixtures/ui";
    cfg.dataDir = DataDir();
    cfg.screenWidth = 720;
    cfg.screenHeight = 1280;
    cfg.nativeWidth = 1440;
    cfg.dpi = 0;
    engine::StandardRuntime rt(cfg);
    EXPECT_EQ(engine::Screen::Width(), 720);
    EXPECT_EQ(engine::Screen::Height(), 1280);
    EXPECT_EQ(engine::Screen::NativeWidth(), 1440);
    EXPECT_EQ(engine::Screen::Dpi(), 0.0f);
}

} // namespace
} // namespace uitest
