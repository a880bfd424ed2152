// The size at which the 3D scene is drawn: chosen from handed-in frame times, or fixed by the settings.
#include "engine/gfx/scene_scale.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/storage/settings.h"

namespace engine::gfx {
namespace {

// A frame's drawing time at a scale: a fixed part and a part that grows with the pixels.
struct Cost {
    double fixedMs;
    double fullSizeMs; // of the pixels at scale 1
    double At(float scale) const { return fixedMs + fullSizeMs * scale * scale; }
};

struct Settling {
    const char* what;
    Cost cost;
    int frames;
    float settled;
    int mostSteps; // changes of scale over the whole run
};

TEST(SceneScaleTest, FollowsTheFrameTimeAndSettlesWithoutFlicker) {
    const Settling cases[] = {
        {"room to spare stays at full size", {1.0, 3.0}, 600, 1.0f, 0},
        {"just over the budget steps down once", {1.0, 6.5}, 600, 0.875f, 1},
        {"the pixels costing most settle a step lower", {1.0, 10.0}, 600, 0.75f, 2},
        {"far too slow stops at the smallest size", {2.0, 30.0}, 600, SceneScale::kMin, 4},
        {"a cost the size cannot help keeps full size", {8.0, 1.0}, 600, 1.0f, 2},
        {"one window is not enough to step", {1.0, 10.0}, SceneScale::kWindow - 1, 1.0f, 0},
    };
    for (const Settling& c : cases) {
        SceneScale scale;
        float now = scale.Scale();
        int steps = 0;
        for (int f = 0; f < c.frames; ++f) {
            const float next = scale.Observe(c.cost.At(now));
            steps += next != now ? 1 : 0;
            now = next;
        }
        EXPECT_FLOAT_EQ(now, c.settled) << c.what;
        EXPECT_LE(steps, c.mostSteps) << c.what;
    }
}

TEST(SceneScaleTest, ASingleSlowFrameMovesNothingAndFastFramesBringFullSizeBack) {
    SceneScale scale;
    for (int f = 0; f < SceneScale::kWindow * 4; ++f)
        EXPECT_FLOAT_EQ(scale.Observe(f == 10 ? 200.0 : 3.0), 1.0f); // a scene load
    const Cost slow{2.0, 30.0};
    for (int f = 0; f < SceneScale::kWindow * 6; ++f)
        scale.Observe(slow.At(scale.Scale()));
    EXPECT_FLOAT_EQ(scale.Scale(), SceneScale::kMin);
    // Up a step takes two roomy windows in a row.
    for (int f = 0; f < SceneScale::kWindow * 2 - 1; ++f)
        scale.Observe(1.0);
    EXPECT_FLOAT_EQ(scale.Scale(), SceneScale::kMin);
    for (int f = 0; f < SceneScale::kWindow * 8; ++f)
        scale.Observe(1.0);
    EXPECT_FLOAT_EQ(scale.Scale(), 1.0f);
}

TEST(SceneScaleTest, ASlowSpellOfTheMachineRightAfterAStepDownDoesNotTakeItBack) {
    // 18 ms at full size, nearly all of it the pixels': a window there steps down to where they fit.
    const Cost cost{1.0, 17.0};
    SceneScale scale;
    for (int f = 0; f < SceneScale::kWindow; ++f)
        scale.Observe(cost.At(scale.Scale()));
    const float stepped = scale.Scale();
    ASSERT_LT(stepped, 1.0f);
    // The window after the step meets a slow spell: alone, it is no faster than full size was.
    for (int f = 0; f < SceneScale::kWindow; ++f)
        scale.Observe(20.0);
    EXPECT_FLOAT_EQ(scale.Scale(), stepped);
    for (int f = 0; f < SceneScale::kWindow * 4; ++f)
        scale.Observe(cost.At(scale.Scale()));
    EXPECT_FLOAT_EQ(scale.Scale(), stepped);
}

TEST(SceneScaleTest, AFixedScaleNeverMoves) {
    SceneScale scale = SceneScale::Fixed(0.75f);
    for (double ms : {1.0, 50.0})
        for (int f = 0; f < SceneScale::kWindow * 4; ++f)
            EXPECT_FLOAT_EQ(scale.Observe(ms), 0.75f);
    EXPECT_TRUE(scale.IsFixed());
}

TEST(SceneScaleTest, TheStoredSettingFixesItAndAWrongOneIsAnErrorNamingFileAndKey) {
    struct Case {
        std::function<void(Settings&)> store;
        bool fixed;
        float scale;
        bool error;
    };
    const Case cases[] = {
        {[](Settings&) {}, false, 1.0f, false},
        {[](Settings& s) { s.SetFloat(SceneScale::kSettingKey, 0.625f); }, true, 0.625f, false},
        {[](Settings& s) { s.SetFloat(SceneScale::kSettingKey, 1.0f); }, true, 1.0f, false},
        {[](Settings& s) { s.SetFloat(SceneScale::kSettingKey, 0.3f); }, false, 1.0f, true},
        {[](Settings& s) { s.SetFloat(SceneScale::kSettingKey, 1.5f); }, false, 1.0f, true},
        {[](Settings& s) { s.SetInt(SceneScale::kSettingKey, 1); }, false, 1.0f, true},
        {[](Settings& s) { s.SetString(SceneScale::kSettingKey, "auto"); }, false, 1.0f, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Settings settings(testing::TempDir() + "formhand-scene-scale/settings.json");
        settings.DeleteAll();
        cases[i].store(settings);
        std::string error;
        const SceneScale scale = SceneScale::FromSettings(settings, error);
        EXPECT_EQ(scale.IsFixed(), cases[i].fixed) << "case " << i;
        EXPECT_FLOAT_EQ(scale.Scale(), cases[i].scale) << "case " << i;
        EXPECT_EQ(!error.empty(), cases[i].error) << "case " << i << ": " << error;
        if (cases[i].error) {
            EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
            EXPECT_NE(error.find("\"renderScale\""), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace engine::gfx
