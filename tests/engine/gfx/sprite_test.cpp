#include "engine/gfx/sprite.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/diag/log.h"
#include "tests/support/runtime_fixture.h"

namespace engine::gfx {
namespace {

TEST(Sprites, PngFilesLoadByNameTopRowFirst) {
    Assets assets("tests/fixtures/render/ui");
    assets.RegisterFileLoader(".png", LoadPngFile);
    for (const char* name : {"TwoTone", "TwoTone.png"}) {
        const auto* sprite = assets.Load<SpriteAsset>(name);
        ASSERT_NE(sprite, nullptr) << name;
        ASSERT_EQ(sprite->Width(), 8);
        ASSERT_EQ(sprite->Height(), 8);
        const auto& px = sprite->Pixels();
        EXPECT_EQ(px[1], 255) << "the top row is green";
        EXPECT_EQ(px[(7 * 8) * 4], 255) << "the bottom row is red";
    }
}

TEST(Sprites, BrokenAndMissingFilesAreNamed) {
    Assets assets("tests/fixtures/render/ui");
    assets.RegisterFileLoader(".png", LoadPngFile);
    LogCapture log;
    EXPECT_EQ(assets.Load<SpriteAsset>("Broken"), nullptr);
    EXPECT_EQ(assets.Load<SpriteAsset>("Nothing"), nullptr);
    EXPECT_EQ(assets.Load<SpriteAsset>("../ui/sprites/TwoTone"), nullptr) << "names stay inside the assets";
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("tests/fixtures/render/ui/sprites/Broken.png: a damaged PNG image (", 0), 0u)
        << errors[0];
}

TEST(Sprites, AHugePictureInASmallFileIsRefusedBeforeItsPixels) {
    testsupport::TempDir dir;
    const auto file = dir.Path() / "Huge.png";
    {
        // The signature and a header claiming 5000 by 5000 pixels; no pixels follow.
        const unsigned char png[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                     13,   'I',  'H', 'D', 'R',  0,    0,    0x13, 0x88, 0, 0,
                                     0x13, 0x88, 8,   6,   0,    0,    0,    0,    0,    0, 0};
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }
    try {
        LoadPngFile(file);
        ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": 5000 by 5000 pixels, more than 4096 by 4096");
    }
}

// A PNG signature and header chunk (colour with alpha, 8 bits) of the given size, no pixel data.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b += static_cast<char>((v >> shift) & 0xff);
    b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return b;
}

TEST(Sprites, BytesThatAreNotASmallPngAreRefusedWithTheFileNamed) {
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"P6 87 444 4444 \xff\xff", "shot.png: not a PNG image"}, // another format the decoder would read
        {"", "shot.png: not a PNG image"},
        {PngHeader(100000, 1), "shot.png: 100000 by 1 pixels, more than 4096 by 4096"},
        {PngHeader(2, 2), "shot.png: not a readable image ("}, // no pixel data
        // a chunk that claims more bytes than the file holds, which the decoder would make room for first
        {PngHeader(8, 8) + std::string("IDATIDAT\x78\x9c", 10),
         "shot.png: a damaged PNG image (its chunk at byte 33 runs past the end of the file)"},
    };
    for (const auto& c : cases) {
        try {
            ReadPng(c.bytes, "shot.png");
            ADD_FAILURE() << "accepted " << c.expected;
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace engine::gfx
