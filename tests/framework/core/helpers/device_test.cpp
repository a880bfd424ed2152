/*
 * Feeds made-up screens to the engine and checks the ratio event and the density figures that
 * Device derives from them. A screen is set first and a frame is stepped next, because the ratio
 * change is noticed during a frame; the density figures are read straight after the setters.
 * Screen and quality settings are static, so the fixture puts them back after each test.
 */
#include "framework/core/helpers/device.h"

#include <gtest/gtest.h>

#include "engine/platform/quality.h"
#include "engine/platform/screen.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/runtime_fixture.h"

namespace device_test {

using TovrinTools::Core::DesignPatterns::Listener;
using TovrinTools::Core::Helpers::Device;

constexpr engine::ScreenInfo kPortrait{1080, 1920, 1080, 440.0f};
constexpr engine::ScreenInfo kLandscape{1920, 1080, 1080, 440.0f};
// A height of 0 gives no usable ratio. Neither this screen nor the return from it to portrait may
// raise the event.
constexpr engine::ScreenInfo kMinimised{1080, 0, 1080, 440.0f};

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Screen::Set(kPortrait);
        engine::QualitySettings::SetResolutionScalingFixedDpiFactor(1.0f);
    }
    // The directory is declared before the runtime that uses it, so it is made first and destroyed
    // last.
    testsupport::TempDir dir;
    engine::StandardRuntime rt{testsupport::ConfigFor("tests/fixtures/framework/singletons", dir)};
};

TEST_F(DeviceTest, ARatioChangeIsRaisedOnceInTheFirstFrameThatSeesIt) {
    struct Case {
        const char* name;
        std::vector<engine::ScreenInfo> frames; // the screen during each frame
        std::vector<float> raisedWith;          // Ratio as each listener call saw it
    };
    const Case cases[] = {
        {"portrait to landscape", {kPortrait, kLandscape, kLandscape, kLandscape}, {1920.0f / 1080.0f}},
        {"there and back", {kLandscape, kPortrait}, {1920.0f / 1080.0f, 1080.0f / 1920.0f}},
        {"minimised window", {kMinimised, kMinimised, kPortrait}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::Set(kPortrait);
        engine::Handle<engine::SceneObject> holder(rt.GetWorld().CreateObject("Device"));
        holder->AddComponent<Device>();
        std::vector<float> seen;
        const auto listener = Listener<>::Of([&seen] { seen.push_back(Device::Ratio()); });
        Device::AddRatioChangedListener(listener);
        rt.Step();
        // In "there and back" each screen lasts a single frame, so a change noticed one frame late
        // would be missed. The size check also allows at most one call per frame.
        for (const engine::ScreenInfo& screen : c.frames) {
            const size_t before = seen.size();
            engine::Screen::Set(screen);
            rt.Step();
            EXPECT_LE(seen.size(), before + 1);
        }
        EXPECT_EQ(seen, c.raisedWith);
        Device::RemoveRatioChangedListener(listener);
        // The second and third cases end in portrait, so this is a real ratio change that a
        // listener still registered would record.
        engine::Screen::Set(kLandscape);
        rt.Step();
        EXPECT_EQ(seen, c.raisedWith) << "a removed listener is not called";
        rt.GetWorld().DestroyImmediate(holder.Get());
    }
}

TEST_F(DeviceTest, DensityMeasures) {
    struct Case {
        const char* name;
        engine::ScreenInfo screen;
        float fixedDpiFactor;
        float downScale, dpi, fixedTargetDpi;
        bool phone;
    };
    // The down scale is the width over the third screen value, 540 / 1080 = 0.5, and multiplies
    // the density. A density of zero or less is replaced by 160, so that row gives 80. The
    // fixed-DPI factor divides only the target: 440 / 2 = 220. The phone measures about 2203 px /
    // 440 = 5 inches, the tablet 2560 / 264 = 9.7.
    const Case cases[] = {
        {"phone at native size", {1080, 1920, 1080, 440.0f}, 1.0f, 1.0f, 440.0f, 440.0f, true},
        // At the fallback density this screen measures 13.8 inches.
        {"no density reported", {1080, 1920, 1080, 0.0f}, 1.0f, 1.0f, 160.0f, 160.0f, false},
        {"negative density, half size", {540, 960, 1080, -3.0f}, 1.0f, 0.5f, 80.0f, 80.0f, false},
        {"fixed-DPI factor 2", {1080, 1920, 1080, 440.0f}, 2.0f, 1.0f, 440.0f, 220.0f, true},
        {"tablet", {1536, 2048, 1536, 264.0f}, 1.0f, 1.0f, 264.0f, 264.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::Set(c.screen);
        // Stops here if the factor is refused, since the figures below rest on it.
        ASSERT_TRUE(engine::QualitySettings::SetResolutionScalingFixedDpiFactor(c.fixedDpiFactor));
        EXPECT_FLOAT_EQ(Device::ResolutionDownScale(), c.downScale);
        EXPECT_FLOAT_EQ(Device::ResolutionDpi(), c.dpi);
        EXPECT_FLOAT_EQ(Device::PxPerCm(), c.dpi / 2.54f);
        EXPECT_FLOAT_EQ(Device::FixedTargetDpi(), c.fixedTargetDpi);
        EXPECT_FLOAT_EQ(Device::DeviceDiagonal(), std::hypot(float(c.screen.width), float(c.screen.height)));
        EXPECT_EQ(Device::IsPhone(), c.phone);
        EXPECT_EQ(Device::IsTablet(), !c.phone);
    }
}

TEST(QualitySettings, RefusesAFixedDpiFactorThatIsNotPositive) {
    for (const float bad : {0.0f, -1.0f, std::nanf("")})
        EXPECT_FALSE(engine::QualitySettings::SetResolutionScalingFixedDpiFactor(bad));
    // A refused factor must leave the old one in place. This counts on the value being 1
    // beforehand, which DeviceTest::TearDown restores.
    EXPECT_FLOAT_EQ(engine::QualitySettings::ResolutionScalingFixedDpiFactor(), 1.0f);
}

} // namespace device_test
