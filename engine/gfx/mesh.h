#pragma once
// Triangle meshes: the built-in shapes (unit sized, centred on the origin) and mesh assets read from JSON or
// OBJ files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/gfx/draw_list.h"

namespace engine::gfx {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
    float boundingRadius = -1.0f;  // about the origin; below 0 until measured
};

// The distance of the farthest vertex from the origin.
float MeasureRadius(const MeshData& mesh);

// Box 1x1x1; sphere of diameter 1; capsule 1 wide and 2 tall; cylinder 1 wide and 2 tall; plane 10x10 in x-z
// facing up. Round shapes have `segments` around the up axis and `rings` (even) from pole to pole. Triangles
// turn counter-clockwise seen from outside, like those of mesh files.
MeshData MakeShape(MeshKind shape, int segments = 16, int rings = 10);

// { "vertices": [[x,y,z], ...], "normals": [[x,y,z], ...] (optional), "triangles": [i, j, k, ...] }, the
// triangles turning counter-clockwise seen from outside (as in OBJ files).
// Throws DataError naming `file` and the field.
MeshData ReadMeshJson(const Json& document, const std::string& file);
// v, vn and f lines (faces with three or more corners, "i", "i/t", "i//n", "i/t/n", negative indices too).
// Throws DataError naming `file` and the line.
MeshData ReadMeshObj(const std::string& text, const std::string& file);
// Flat normals where a mesh has none.
void ComputeNormals(MeshData& mesh);

// A mesh asset: { "mesh": { ...as ReadMeshJson... } } in JSON, or an .obj file.
class MeshAsset final : public Asset {
public:
    void Read(const Json& document, LoadContext& ctx) override;
    const std::shared_ptr<const MeshData>& Data() const { return _data; }
    void SetData(MeshData data) {
        data.boundingRadius = MeasureRadius(data);
        _data = std::make_shared<const MeshData>(std::move(data));
    }

    static void Describe(TypeBuilder<MeshAsset>&) {}

private:
    std::shared_ptr<const MeshData> _data = std::make_shared<const MeshData>();
};

// The loader for .obj files (Assets::RegisterFileLoader).
std::unique_ptr<Asset> LoadObjFile(const std::filesystem::path& file);

} // namespace engine::gfx
