#include "engine/gfx/sprite.h"

#include <stb/stb_image.h>

#include "engine/core/data_limits.h"

namespace engine::gfx {

void SpriteAsset::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
}

std::unique_ptr<SpriteAsset> ReadPng(const std::string& bytes, const std::string& file) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
    // The image decoder reads other formats too; sprites are PNG only, which keeps its other decoders away
    // from outside bytes.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, 8, kSignature, 8) != 0)
        throw DataError(file + ": not a PNG image (the file does not start with the PNG signature)");
    // Each chunk's length comes from the file, and the decoder makes room for a chunk's data before it reads
    // it: a length past the end of a small file would have it ask for gigabytes, so such a file is refused
    // first.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const auto byte = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
        };
        const uint64_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (length + 12 > bytes.size() - at)
            throw DataError(file + ": a damaged PNG image (its chunk at byte " + std::to_string(at) +
                            " runs past the end of the file)");
        if (bytes.compare(at + 4, 4, "IEND") == 0)
            break;
        at += static_cast<size_t>(length) + 12;
    }
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n))
        throw DataError(file + ": not a readable image (" + stbi_failure_reason() + ")");
    // A small file can claim a huge picture: its size is read from the header before any pixel is.
    if (w > limits::kImageSide || h > limits::kImageSide)
        throw DataError(file + ": " + std::to_string(w) + " by " + std::to_string(h) + " pixels, more than " +
                        std::to_string(limits::kImageSide) + " by " + std::to_string(limits::kImageSide));
    unsigned char* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!pixels)
        throw DataError(file + ": not a readable image (" + stbi_failure_reason() + ")");
    auto sprite = std::make_unique<SpriteAsset>();
    sprite->SetPixels(
        w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
    stbi_image_free(pixels);
    return sprite;
}

std::unique_ptr<Asset> LoadPngFile(const std::filesystem::path& file) {
    return ReadPng(Assets::ReadDataFile(file), file.string());
}

} // namespace engine::gfx
