#include <gtest/gtest.h>

#include <fstream>

#include "engine/diag/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/screen.h"
#include "engine/platform/tovrin_sdk.h"
#include "tests/engine/ui/ui_fixture.h"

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

TEST_F(PlatformServicesTest, TheScreenIsWhatTheRunWasGiven) {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = "tests/fixtures/ui";
    cfg.dataDir = DataDir();
    cfg.screenWidth = 720;
    cfg.screenHeight = 1280;
    cfg.nativeWidth = 1440;
    cfg.dpi = 0;
    engine::Runtime rt(cfg);
    EXPECT_EQ(engine::Screen::Width(), 720);
    EXPECT_EQ(engine::Screen::Height(), 1280);
    EXPECT_EQ(engine::Screen::NativeWidth(), 1440);
    EXPECT_EQ(engine::Screen::Dpi(), 0.0f);
}

} // namespace
} // namespace uitest
