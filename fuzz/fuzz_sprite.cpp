// Sprite images: the bytes as a PNG file of the sprites folder.
#include "engine/gfx/sprite.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    const std::string file = "fuzz-input.png";
    try {
        auto sprite = engine::gfx::ReadPng(fuzzsupport::Text(data, size), file);
        if (sprite->Pixels().size() != static_cast<size_t>(sprite->Width()) * sprite->Height() * 4)
            std::abort();
    } catch (const engine::DataError& e) {
        fuzzsupport::ExpectNamed(e, file);
    }
    return 0;
}
