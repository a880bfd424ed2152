#include "engine/gfx/sprite.h"

#include <stb/stb_image.h>

namespace engine::gfx {

void SpriteAsset::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
}

std::unique_ptr<Asset> LoadPngFile(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!pixels)
        throw DataError(file.string() + ": not a readable image (" + stbi_failure_reason() + ")");
    auto sprite = std::make_unique<SpriteAsset>();
    sprite->SetPixels(
        w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
    stbi_image_free(pixels);
    return sprite;
}

} // namespace engine::gfx
