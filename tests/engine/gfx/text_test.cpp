#include "engine/gfx/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/diag/log.h"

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

// The faces as the game draws with them, the font baked from them, and its baked bytes.
class BakedFont : public testing::Test {
protected:
    static void SetUpTestSuite() {
        faces = FindFontFaces("assets");
        std::string error;
        ASSERT_TRUE(baked.Load(faces.regular, faces.bold, error)) << error;
        bytes = baked.Baked();
    }
    // A baked file of this process and case's own: the cases run side by side in processes of their own.
    static std::filesystem::path BakedPath() {
        return std::filesystem::path(testing::TempDir()) /
               ("baked-font-test-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin");
    }
    // The bytes written to that file, as the baked file of `faces`.
    static FontFaces WithBakedFile(const std::vector<uint8_t>& content) {
        FontFaces f = faces;
        f.baked = BakedPath();
        std::ofstream(f.baked, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        return f;
    }
    void TearDown() override { std::filesystem::remove(BakedPath()); }
    static FontFaces faces;
    static Font baked;
    static std::vector<uint8_t> bytes;
};
FontFaces BakedFont::faces;
Font BakedFont::baked;
std::vector<uint8_t> BakedFont::bytes;

TEST_F(BakedFont, ReadsBackAsTheFontItWasBakedFrom) {
    Font read;
    std::string error;
    ASSERT_TRUE(read.LoadBaked(bytes, faces.regular, faces.bold, error)) << error;
    EXPECT_TRUE(read == baked); // every pixel of the atlas and every glyph's metrics
    const TextDraw text = Draw({{0, 0}, {500, 300}}, "Rock <b>beats</b> scissors");
    const auto a = read.Layout(text), b = baked.Layout(text);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].rect.min == b[i].rect.min && a[i].rect.max == b[i].rect.max &&
                    a[i].uvMin == b[i].uvMin && a[i].uvMax == b[i].uvMax);
}

TEST_F(BakedFont, TheProgramReadsTheBakedFileOfItsFaces) {
    // A baked file that differs from what the faces bake to in one pixel: that pixel is read.
    std::vector<uint8_t> marked = bytes;
    marked.back() ^= 0x5A;
    Font read;
    std::string error;
    ASSERT_TRUE(LoadFont(WithBakedFile(marked), read, error)) << error;
    size_t differing = 0;
    for (size_t i = 0; i < read.Atlas().size(); ++i)
        if (read.Atlas()[i] != baked.Atlas()[i]) {
            ++differing;
            EXPECT_EQ(read.Atlas()[i], baked.Atlas()[i] ^ 0x5A);
        }
    EXPECT_EQ(differing, 1u);
}

TEST_F(BakedFont, BytesThatCannotBeUsedSayWhyAndTheFacesAreBakedInstead) {
    const auto changed = [](size_t at, uint8_t value) {
        std::vector<uint8_t> b = bytes;
        b[at] = value;
        return b;
    };
    const struct {
        std::vector<uint8_t> bytes;
        std::string problem;
    } cases[] = {
        {{}, "not a baked font"},
        {changed(0, 'x'), "not a baked font"},
        {changed(9, 0), "baked for another atlas"}, // the atlas size (1024: its second byte)
        {changed(24, bytes[24] ^ 1), "baked from another DejaVuSans.ttf"}, // the regular face's hash
        {std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "cut short or too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        Font read;
        std::string error;
        EXPECT_FALSE(read.LoadBaked(c.bytes, faces.regular, faces.bold, error));
        EXPECT_EQ(error.substr(0, c.problem.size()), c.problem);
        EXPECT_FALSE(read.Loaded());
        LogCapture log;
        const FontFaces withFile = WithBakedFile(c.bytes);
        ASSERT_TRUE(LoadFont(withFile, read, error)) << error;
        EXPECT_TRUE(read == baked);
        EXPECT_TRUE(log.Contains(withFile.baked.string() + ": " + c.problem)) << c.problem;
    }
}

// A face edited since the bake, to the same size, is not the face the baked file was made from.
TEST_F(BakedFont, AFaceEditedToTheSameSizeIsNotTheOneBaked) {
    std::ifstream in(faces.regular, std::ios::binary);
    std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(content.size(), 1000u);
    content[content.size() / 2] ^= 1;
    const std::filesystem::path edited = std::filesystem::path(testing::TempDir()) / "DejaVuSans.ttf";
    std::ofstream(edited, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    Font read;
    std::string error;
    EXPECT_FALSE(read.LoadBaked(bytes, edited, faces.bold, error));
    EXPECT_EQ(error, "baked from another DejaVuSans.ttf");
}

} // namespace
} // namespace engine::gfx
