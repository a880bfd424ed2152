// Mesh files: the bytes as an OBJ file and, when they are JSON, as a JSON mesh asset.
#include "engine/gfx/mesh.h"
#include "fuzz/fuzz_support.h"

namespace {

void Check(const engine::gfx::MeshData& mesh) {
    // Every triangle corner a reader hands on names a vertex.
    if (mesh.indices.size() % 3 != 0)
        std::abort();
    for (uint32_t i : mesh.indices)
        if (i >= mesh.vertices.size())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    const std::string obj = "fuzz-input.obj";
    try {
        Check(engine::gfx::ReadMeshObj(fuzzsupport::Text(data, size), obj));
    } catch (const engine::DataError& e) {
        fuzzsupport::ExpectNamed(e, obj);
    }
    engine::Json doc;
    if (!fuzzsupport::ParseOrReject(data, size, doc))
        return 0;
    try {
        engine::gfx::MeshAsset asset;
        engine::LoadContext ctx;
        ctx.file = fuzzsupport::kFile;
        if (doc.is_object() && doc.contains("mesh"))
            asset.Read(doc, ctx);
        else
            asset.SetData(engine::gfx::ReadMeshJson(doc, fuzzsupport::kFile));
        Check(*asset.Data());
    } catch (const engine::DataError& e) {
        fuzzsupport::ExpectNamed(e, fuzzsupport::kFile);
    }
    return 0;
}
