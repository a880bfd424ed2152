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
        {0, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterboxRect(c.w, c.h), c.rect) << c.w << "x" << c.h;
}

TEST(Letterbox, WindowPointsMapToCanvasPixels) {
    const struct {
        int w, h;
        Vec2 window, canvas;
    } cases[] = {
        {540, 960, {0, 960}, {0, 0}},       // bottom left
        {540, 960, {540, 0}, {1080, 1920}}, // top right
        {540, 960, {270, 480}, {540, 960}}, // centre
        {1080, 960, {270, 960}, {0, 0}},    // the left bar ends where the canvas starts
        {1080, 960, {0, 480}, {-540, 960}}, // on the bar: outside the canvas
        {540, 1200, {270, 1080}, {540, 0}}, // the lower bar's top edge
    };
    for (const auto& c : cases) {
        const Vec2 p = WindowToCanvas(c.window, c.w, c.h);
        EXPECT_NEAR(p.x, c.canvas.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.canvas.y, 0.01f) << c.w << "x" << c.h;
    }
}

TEST(Screenshots, SeveralAreNumbered) {
    EXPECT_EQ(gfx::RenderSubsystem::NumberedFile("out/shot.png", 2), std::filesystem::path("out/shot_2.png"));
    EXPECT_EQ(gfx::RenderSubsystem::NumberedFile("shot", 1), std::filesystem::path("shot_1.png"));
}

} // namespace
} // namespace engine
