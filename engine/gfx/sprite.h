#pragma once
// Sprites: PNG images in the assets (the sprites folder first), read into RGBA pixels for the renderer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace engine::gfx {

class SpriteAsset final : public Asset {
public:
    static void Describe(TypeBuilder<SpriteAsset>&) {}
    int Width() const { return _width; }
    int Height() const { return _height; }
    // RGBA rows, top row first.
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

private:
    int _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
};

// Decodes the bytes of an image file named `file`; throws DataError naming the file.
std::unique_ptr<SpriteAsset> ReadPng(const std::string& bytes, const std::string& file);
// The loader for .png files (Assets::RegisterFileLoader); throws DataError naming the file.
std::unique_ptr<Asset> LoadPngFile(const std::filesystem::path& file);

} // namespace engine::gfx
