// The build list: the bytes as assets/build.json.
#include "engine/scene/scene_manager.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::ReadJson(data, size, [](const engine::Json& doc) {
        engine::SceneManager::ParseBuildList(doc, fuzzsupport::kFile);
    });
}
