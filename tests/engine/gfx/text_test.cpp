#include "engine/gfx/text.h"

#include <gtest/gtest.h>

namespace engine::gfx {
namespace {

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a\xc3\xa9"), (std::vector<uint32_t>{'a', 0xE9}));
    EXPECT_EQ(DecodeUtf8("\xe2\x82\xac"), (std::vector<uint32_t>{0x20AC}));
    EXPECT_EQ(DecodeUtf8("\xc3"), (std::vector<uint32_t>{0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xff"
                         "a"),
              (std::vector<uint32_t>{0xFFFD, 'a'}));
}

class FontLayout : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(font.Load("assets/fonts/DejaVuSans.ttf", "assets/fonts/DejaVuSans-Bold.ttf", error))
            << error;
    }
    static Font font;
};
Font FontLayout::font;

TextDraw Draw(CanvasRect rect, const std::string& text, TextAlignment align = TextAlignment::MiddleCenter) {
    TextRun base;
    base.color = Color::Black();
    base.size = 40;
    return {rect, ParseRichText(text, base), align};
}

TEST_F(FontLayout, GlyphsStayInsideTheRectangleForEveryAlignment) {
    const CanvasRect rect{{100, 200}, {700, 500}};
    for (int a = 0; a <= static_cast<int>(TextAlignment::LowerRight); ++a) {
        const auto glyphs = font.Layout(
            Draw(rect, "Rock beats <b>scissors</b>, paper covers rock", static_cast<TextAlignment>(a)));
        ASSERT_FALSE(glyphs.empty());
        for (const auto& g : glyphs) {
            EXPECT_GE(g.rect.min.x, rect.min.x - 4) << a;
            EXPECT_LE(g.rect.max.x, rect.max.x + 4) << a;
            EXPECT_GE(g.rect.min.y, rect.min.y - 12) << a; // descenders may dip below the last line
            EXPECT_LE(g.rect.max.y, rect.max.y + 4) << a;
        }
    }
}

TEST_F(FontLayout, WrapsAtWordsAndAligns) {
    auto lines = [&](const std::vector<GlyphQuad>& glyphs) {
        std::vector<float> bottoms;
        for (const auto& g : glyphs)
            if (std::none_of(bottoms.begin(), bottoms.end(),
                             [&](float b) { return std::abs(b - g.rect.min.y) < 20; }))
                bottoms.push_back(g.rect.min.y);
        return bottoms.size();
    };
    EXPECT_EQ(lines(font.Layout(Draw({{0, 0}, {2000, 400}}, "one two three four"))), 1u);
    EXPECT_EQ(lines(font.Layout(Draw({{0, 0}, {130, 400}}, "one two three four"))), 4u);
    EXPECT_EQ(lines(font.Layout(Draw({{0, 0}, {2000, 400}}, "one\ntwo"))), 2u);

    const CanvasRect wide{{0, 0}, {1000, 400}};
    const float left = font.Layout(Draw(wide, "x", TextAlignment::UpperLeft)).at(0).rect.min.x;
    const float right = font.Layout(Draw(wide, "x", TextAlignment::UpperRight)).at(0).rect.min.x;
    const float centre = font.Layout(Draw(wide, "x", TextAlignment::UpperCenter)).at(0).rect.min.x;
    EXPECT_LT(left, 10);
    EXPECT_GT(right, 950);
    EXPECT_NEAR(centre, (left + right) / 2, 2);
    const float upper = font.Layout(Draw(wide, "x", TextAlignment::UpperLeft)).at(0).rect.max.y;
    const float lower = font.Layout(Draw(wide, "x", TextAlignment::LowerLeft)).at(0).rect.min.y;
    EXPECT_GT(upper, 340);
    EXPECT_LT(lower, 20);
}

TEST_F(FontLayout, RunsKeepTheirColourBoldAndSize) {
    const auto glyphs =
        font.Layout(Draw({{0, 0}, {1000, 200}}, "<color=#00ff00>W</color>W<b>W</b><size=80>W</size>"));
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(glyphs[1].color, Color::Black());
    const auto width = [](const GlyphQuad& g) { return g.rect.Width(); };
    EXPECT_GT(width(glyphs[2]), width(glyphs[1]));
    EXPECT_GT(width(glyphs[3]), 1.8f * width(glyphs[1]));
}

TEST(FontLoad, MissingFileNamesIt) {
    Font font;
    std::string error;
    EXPECT_FALSE(font.Load("tests/fixtures/render/none.ttf", "assets/fonts/DejaVuSans-Bold.ttf", error));
    EXPECT_EQ(error, "tests/fixtures/render/none.ttf: not a readable TrueType font");
}

} // namespace
} // namespace engine::gfx
