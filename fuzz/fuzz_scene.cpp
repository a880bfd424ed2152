// Scene files: the bytes as a scene document, loaded and run for one frame.
#include "engine/scene/scene_loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    engine::Json doc;
    if (!fuzzsupport::ParseOrReject(data, size, doc))
        return 0;
    auto runtime = fuzzsupport::MakeRuntime();
    engine::World& world = runtime->GetWorld();
    try {
        engine::SceneLoader loader(world, runtime->GetAssets());
        loader.LoadScene(doc, fuzzsupport::kFile, world.AddScene("fuzz"));
        runtime->Step();
    } catch (const engine::DataError& e) {
        fuzzsupport::ExpectNamed(e, fuzzsupport::kFile);
    }
    return 0;
}
