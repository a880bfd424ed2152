#include "engine/gfx/sprite.h"

#include <gtest/gtest.h>

#include "engine/diag/log.h"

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
    EXPECT_EQ(errors[0].rfind("tests/fixtures/render/ui/sprites/Broken.png: not a readable image (", 0), 0u)
        << errors[0];
}

} // namespace
} // namespace engine::gfx
