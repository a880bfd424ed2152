#include "engine/platform/window_layout.h"

#include <gtest/gtest.h>

#include "engine/gfx/render_subsystem.h"

namespace engine {
namespace {

TEST(Letterbox, KeepsNineBySixteenCentred) {
    const struct {
        int w, h;
        PixelRect rect;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},    // exactly 9:16
        {1080, 960, {270, 0, 540, 960}}, // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}}, // tall: bars above and below
        {541, 961, {0, 0, 541, 961}},    // odd sizes: rounded, never past the window
        {0, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterboxRect(c.w, c.h), c.rect) << c.w << "x" << c.h;
}

TEST(ScreenshotFiles, SeveralAreNumbered) {
    EXPECT_EQ(gfx::RenderSubsystem::NumberedFile("out/shot.png", 2), std::filesystem::path("out/shot_2.png"));
    EXPECT_EQ(gfx::RenderSubsystem::NumberedFile("shot", 1), std::filesystem::path("shot_1.png"));
}

} // namespace
} // namespace engine
