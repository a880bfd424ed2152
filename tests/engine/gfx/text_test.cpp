#include "engine/gfx/text.h"

#include <gtest/gtest.h>

namespace engine::gfx {
namespace {

TEST(RichText, SplitsIntoStyledSpans) {
    const Color red(1, 0, 0, 1);
    const struct {
        std::string text;
        std::vector<TextSpan> spans;
    } cases[] = {
        {"plain", {{"plain", false, {}}}},
        {"a <b>bold</b> word", {{"a ", false, {}}, {"bold", true, {}}, {" word", false, {}}}},
        {"<color=#ff0000>red <b>both</b></color>!",
         {{"red ", false, red}, {"both", true, red}, {"!", false, {}}}},
        {"<color=red>x</color>", {{"x", false, red}}},
        {"<color=#ff000080>x</color>", {{"x", false, Color(1, 0, 0, 128.0f / 255.0f)}}},
        // Not tags: kept as they are.
        {"a < b and </b> <i>x</i> <color=#zz0000>y",
         {{"a < b and </b> <i>x</i> <color=#zz0000>y", false, {}}}},
        {"<b>open", {{"open", true, {}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRichText(c.text), c.spans) << c.text;
}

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

TEST_F(FontLayout, GlyphsStayInsideTheRectangle) {
    TextRun run;
    run.rect = {100, 200, 600, 300};
    run.text = "Rock beats <b>scissors</b>, paper covers rock";
    run.fontSize = 48;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        run.align = align;
        const auto glyphs = font.Layout(run);
        ASSERT_FALSE(glyphs.empty());
        for (const auto& g : glyphs) {
            EXPECT_GE(g.rect.x, run.rect.x - 4);
            EXPECT_LE(g.rect.x + g.rect.width, run.rect.x + run.rect.width + 4);
            EXPECT_GE(g.rect.y, run.rect.y - 4);
            EXPECT_LE(g.rect.y + g.rect.height, run.rect.y + run.rect.height + 4);
        }
    }
}

TEST_F(FontLayout, WrapsAtWordsAndAligns) {
    TextRun run;
    run.text = "one two three four";
    run.fontSize = 40;
    run.rect = {0, 0, 2000, 400};
    auto lines = [&](const std::vector<GlyphQuad>& glyphs) {
        std::vector<float> tops;
        for (const auto& g : glyphs)
            if (std::none_of(tops.begin(), tops.end(), [&](float t) { return std::abs(t - g.rect.y) < 20; }))
                tops.push_back(g.rect.y);
        return tops.size();
    };
    EXPECT_EQ(lines(font.Layout(run)), 1u);
    run.rect.width = 130;
    EXPECT_EQ(lines(font.Layout(run)), 4u);

    run.rect.width = 1000;
    run.text = "x";
    run.align = TextAlign::Left;
    const float left = font.Layout(run).at(0).rect.x;
    run.align = TextAlign::Right;
    const float right = font.Layout(run).at(0).rect.x;
    run.align = TextAlign::Center;
    const float centre = font.Layout(run).at(0).rect.x;
    EXPECT_LT(left, 10);
    EXPECT_GT(right, 950);
    EXPECT_NEAR(centre, (left + right) / 2, 2);
}

TEST_F(FontLayout, BoldAndColourComeFromTheMarkup) {
    TextRun run;
    run.rect = {0, 0, 1000, 100};
    run.color = Color::Black();
    run.text = "<color=#00ff00>W</color>W";
    const auto glyphs = font.Layout(run);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(glyphs[1].color, Color::Black());
    EXPECT_GT(font.Advance('W', true, 40), font.Advance('W', false, 40));
}

TEST(FontLoad, MissingFileNamesIt) {
    Font font;
    std::string error;
    EXPECT_FALSE(font.Load("tests/fixtures/render/none.ttf", "assets/fonts/DejaVuSans-Bold.ttf", error));
    EXPECT_EQ(error, "tests/fixtures/render/none.ttf: not a readable TrueType font");
}

} // namespace
} // namespace engine::gfx
