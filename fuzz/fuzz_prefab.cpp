// Prefab files: the bytes as a template document, loaded and copied into the world.
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    engine::Json doc;
    // The asset loader hands over objects that hold "prefab" only.
    if (!fuzzsupport::ParseOrReject(data, size, doc) || !doc.is_object() || !doc.contains("prefab"))
        return 0;
    auto runtime = fuzzsupport::MakeRuntime();
    engine::World& world = runtime->GetWorld();
    try {
        engine::SceneLoader loader(world, runtime->GetAssets());
        engine::SceneObject* root = loader.LoadPrefab(doc, fuzzsupport::kFile);
        if (root)
            world.Instantiate(*root);
        runtime->Step();
    } catch (const engine::DataError& e) {
        fuzzsupport::ExpectNamed(e, fuzzsupport::kFile);
    }
    return 0;
}
