// Stored settings: the bytes as the settings file of the data directory, read as at start.
#include "engine/storage/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    const auto file = fuzzsupport::ScratchDir() / engine::Settings::kFileName;
    fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));
    engine::Settings settings(file);
    settings.GetInt("a");
    settings.GetFloat("b");
    settings.GetString("c");
    return 0;
}
