// Drawing without a display: a headless runtime made to draw offscreen draws only when asked, at the
// reported screen's size, which it follows from frame to frame, letterboxed like a window.
#include <gtest/gtest.h>

#include "engine/gfx/render_subsystem.h"
#include "engine/platform/screen.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/picture.h"

namespace engine {
namespace {

TEST(Offscreen, ThePictureFollowsTheScreenFromFrameToFrame) {
    testsupport::TempDir data;
    StandardRuntime runtime(testsupport::PictureConfig("tests/fixtures/render/world", data));
    auto* render = runtime.GetSubsystem<gfx::RenderSubsystem>();
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->HasWindow());
    ASSERT_TRUE(runtime.LoadMainScene());
    runtime.RunFrames(3);
    EXPECT_EQ(render->Stats().drawCalls, 0) << "no frame is drawn that no one keeps";
    const Vec2 red{540.0f, 960.0f}; // the red box in front of the camera
    const struct {
        int width, height;
        bool bars; // wider than the canvas: black bars at its sides
    } screens[] = {{270, 480, false}, {480, 480, true}, {540, 270, true}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ScreenInfo screen = Screen::Info();
        screen.width = s.width;
        screen.height = s.height;
        Screen::Set(screen);
        runtime.Step();
        const gfx::Image image = render->DrawNow();
        ASSERT_EQ(image.width, s.width);
        ASSERT_EQ(image.height, s.height);
        const testsupport::Picture picture(runtime);
        const Color at = picture.At(red);
        EXPECT_GT(at.r, 0.3f);
        EXPECT_LT(at.g, 0.15f);
        // The first pixel of the middle row: the bar's black, or the camera's grey background.
        const size_t middleRow = static_cast<size_t>(s.height / 2) * static_cast<size_t>(s.width) * 4;
        EXPECT_EQ(image.rgba[middleRow] == 0 && image.rgba[middleRow + 1] == 0, s.bars);
    }
}

} // namespace
} // namespace engine
