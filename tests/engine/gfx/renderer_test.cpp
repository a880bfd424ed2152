// The renderer's programs, textures and font: one program paints the sky and the flash over it, each as it
// was painted alone; the textures the user interface binds are sampled alike, so that a software rasteriser
// compiles the interface's shader once; the font baked on another thread is the one read directly.
#include "engine/gfx/renderer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/render_subsystem.h"
#include "engine/platform/offscreen_context.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/picture.h"

namespace engine {
namespace {

class RendererPrograms : public testing::Test {
protected:
    void SetUp() override {
        runtime =
            std::make_unique<StandardRuntime>(testsupport::PictureConfig("tests/fixtures/render/ui", data));
        render = runtime->GetSubsystem<gfx::RenderSubsystem>();
        ASSERT_NE(render, nullptr);
        ASSERT_TRUE(runtime->LoadMainScene());
    }
    // The list with nothing but the user interface's `ui` over a plain blue background and `flash`.
    gfx::Image Draw(const Color& flash, std::vector<gfx::UiItem> ui = {}) {
        return render->DrawNow([&](gfx::DrawList& list) {
            list.meshes.clear();
            list.lines.clear();
            list.particles.clear();
            list.ui = ui;
            list.view.sky = false;
            list.view.backgroundTop = list.view.backgroundBottom = Color(0.0f, 0.0f, 1.0f, 1.0f);
            list.view.flash = flash;
        });
    }
    static std::array<int, 3> Centre(const gfx::Image& image) {
        const size_t at = (static_cast<size_t>(image.height / 2) * static_cast<size_t>(image.width) +
                           static_cast<size_t>(image.width / 2)) *
                          4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }
    // The filters and wraps of the texture on unit 0 after the last draw.
    static std::array<GLint, 4> SamplingOfUnitZero() {
        std::array<GLint, 4> sampling{};
        glActiveTexture(GL_TEXTURE0);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &sampling[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &sampling[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &sampling[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &sampling[3]);
        return sampling;
    }

    testsupport::TempDir data;
    std::unique_ptr<StandardRuntime> runtime;
    gfx::RenderSubsystem* render = nullptr;
};

TEST_F(RendererPrograms, TheSkysProgramPaintsTheFlashAndThenTheSkyAgain) {
    const struct {
        const char* what;
        Color flash;
        std::array<int, 3> centre;
    } frames[] = {{"no flash", Color(1, 0, 0, 0), {0, 0, 255}},
                  {"a full red flash", Color(1, 0, 0, 1), {255, 0, 0}},
                  {"a half red flash", Color(1, 0, 0, 0.5f), {128, 0, 128}},
                  {"no flash after one", Color(1, 0, 0, 0), {0, 0, 255}}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        const gfx::Image image = Draw(f.flash);
        ASSERT_FALSE(image.rgba.empty());
        const std::array<int, 3> centre = Centre(image);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(centre[c], f.centre[c], 2) << "channel " << c;
    }
}

TEST_F(RendererPrograms, PlainQuadsAndSpritesAreSampledAlike) {
    gfx::UiItem plain;
    plain.quad.rect = {{400.0f, 800.0f}, {680.0f, 1120.0f}};
    gfx::UiItem sprite = plain;
    sprite.quad.sprite = "TwoTone";
    Draw(Color(1, 1, 1, 0), {plain});
    const std::array<GLint, 4> plainSampling = SamplingOfUnitZero();
    Draw(Color(1, 1, 1, 0), {sprite});
    EXPECT_EQ(plainSampling, SamplingOfUnitZero());
}

// A frame whose meshes were placed ahead of its drawing, while the frame before was still being finished, is
// the frame drawn without that, at full size and below; placed for another size, it is placed again for its
// own.
TEST(RendererPrepare, AFramePlacedAheadIsTheFrameDrawnWithoutIt) {
    testsupport::TempDir data;
    StandardRuntime runtime(testsupport::PictureConfig("tests/fixtures/render/shadow", data));
    auto* render = runtime.GetSubsystem<gfx::RenderSubsystem>();
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(runtime.LoadMainScene());
    const gfx::Image first = render->DrawNow();
    ASSERT_FALSE(first.rgba.empty());
    const gfx::DrawList list = render->LastDrawList();
    const int w = first.width, h = first.height;
    gfx::Renderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init("tests/fixtures/render/shadow", error)) << error;
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        renderer.SetSceneScale(scale);
        renderer.Render(list, w, h);
        const std::vector<uint8_t> alone = renderer.ReadPixels(w, h);
        const int objects = renderer.Stats().meshDraws;
        EXPECT_GT(objects, 0);
        renderer.Prepare(list, w, h);
        renderer.Render(list, w, h);
        EXPECT_TRUE(renderer.ReadPixels(w, h) == alone) << "placed ahead";
        EXPECT_EQ(renderer.Stats().meshDraws, objects);
        renderer.Prepare(list, w, h / 2);
        renderer.Render(list, w, h);
        EXPECT_TRUE(renderer.ReadPixels(w, h) == alone) << "placed for another size";
        EXPECT_EQ(renderer.Stats().meshDraws, objects);
    }
}

TEST(RendererFont, TheFontBakedWhileTheProgramsAreMadeIsTheOneReadDirectly) {
    const std::filesystem::path assets = FORMHAND_SOURCE_DIR "/assets";
    gfx::Font direct;
    std::string error;
    ASSERT_TRUE(direct.Load(assets / "fonts/DejaVuSans.ttf", assets / "fonts/Quicksand-Bold.ttf", error))
        << error;
    OffscreenContext context;
    ASSERT_TRUE(context.Open(64, 64, error)) << error;
    gfx::Renderer renderer;
    ASSERT_TRUE(renderer.Init(assets, error)) << error;
    ASSERT_TRUE(renderer.GetFont().Loaded());
    EXPECT_EQ(renderer.GetFont().Atlas(), direct.Atlas());
    EXPECT_EQ(renderer.GetFont().LineHeight(64.0f), direct.LineHeight(64.0f));
    // The font the renderer reads from the baked file of the assets is the one their font files bake to:
    // the same pixels and the same metrics of every glyph.
    EXPECT_TRUE(std::filesystem::exists(assets / "fonts/baked-font.bin"));
    EXPECT_TRUE(renderer.GetFont() == direct)
        << "bake it again: formhand --bake-font assets/fonts/baked-font.bin";
}

} // namespace
} // namespace engine
