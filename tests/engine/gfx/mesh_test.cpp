/*
 * Tests the three sources of mesh data: built-in shapes, OBJ text and JSON. The shapes are checked
 * geometrically, by their bounds, unit normals, index ranges and triangle winding. The two readers
 * are given small valid meshes, whose missing normals must be computed, and then malformed ones,
 * whose errors must name the file and the line or field at fault.
 */
#include "engine/gfx/mesh.h"

#include <gtest/gtest.h>

#include "engine/core/data_limits.h"

namespace engine::gfx {
namespace {

// A built-in shape with the corners of its expected bounding box; the capsule, for example, spans
// -1 to 1 in y and so is 2 units tall.
struct ShapeCase {
    MeshKind shape;
    Vec3 min, max;
};

TEST(MeshKinds, AreClosedIndexedAndSized) {
    const ShapeCase cases[] = {
        {MeshKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {MeshKind::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {MeshKind::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const MeshData m = MakeShape(c.shape);
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
            // Normals point away from the centre.
            if (c.shape != MeshKind::Plane) {
                EXPECT_GE(glm::dot(v.normal, v.position), -1e-4f);
            }
        }
        // This is an assertion that stops the test, because the winding loop below uses these
        // indices to read the vertices.
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        // Every triangle turns counter-clockwise seen from outside: its winding normal points away from the
        // centre (up, for the plane).
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                       cc = m.vertices[m.indices[t + 2]].position;
            const Vec3 winding = glm::cross(b - a, cc - a);
            // The shapes are centred on the origin, so a triangle's centroid serves as its outward
            // direction. The plane passes through the origin and needs a fixed one.
            const Vec3 outward = c.shape == MeshKind::Plane ? math::Up : (a + b + cc) / 3.0f;
            // The cross product's length is twice the triangle's area; a triangle with almost none
            // has no reliable direction to test.
            if (glm::length(winding) > 1e-8f) {
                EXPECT_GT(glm::dot(winding, outward), 0.0f) << "triangle " << t / 3;
            }
        }
        EXPECT_LT(math::MaxDiff(lo, c.min), 1e-3f);
        EXPECT_LT(math::MaxDiff(hi, c.max), 1e-3f);
    }
}

TEST(MeshObj, ReadsPolygonsAndIndexForms) {
    // In "1//1" the texture index is left out and the normal's is given. Negative indices count
    // back from the latest vertex, so with four given, -4 means the first.
    const std::string obj = "# a unit quad\n"
                            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                            "vn 0 0 -1\n"
                            "f 1//1 2//1 3//1 4//1\n"
                            "f -4 -3 -2\n";
    const MeshData m = ReadMeshObj(obj, "quad.obj");
    // The quad splits into two triangles, giving 6 indices, and the second face adds 3. Its
    // corners are not shared with the quad's, so there are 4 + 3 = 7 vertices.
    EXPECT_EQ(m.indices.size(), 9u);
    EXPECT_EQ(m.vertices.size(), 7u);
    EXPECT_EQ(m.vertices[0].normal, Vec3(0, 0, -1));
    // The second face has no normals: they are computed from its winding.
    EXPECT_NEAR(std::abs(m.vertices[6].normal.z), 1.0f, 1e-5f);
}

TEST(MeshObj, BadFilesNameTheFileAndLine) {
    // Messages are compared whole. Indices count from 1, so with two vertices index 3 is the first
    // one outside; a file without faces has no single line to blame.
    const std::pair<std::string, std::string> cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "bad.obj:3: index 3 is outside the 2 given"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least three corners"},
        {"v 0 zero 0\n", "bad.obj:1: expected three numbers after \"v\""},
        {"v 0 0 0\nf 1 x 1\n", "bad.obj:2: bad face corner \"x\""},
        {"v 0 0 0\n", "bad.obj: no faces"},
        // Each corner is a vertex of its own: one face with a corner past the limit.
        {"v 0 0 0\nf" +
             [] {
                 std::string corners;
                 // The inclusive bound writes one corner more than the limit. They all name the
                 // same vertex, so it is the corners that exceed it, not the "v" lines.
                 for (size_t i = 0; i <= limits::kMeshVertices; ++i)
                     corners += " 1";
                 return corners;
             }(),
         "bad.obj:2: more than 1000000 vertices"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ReadMeshObj(text, "bad.obj");
            ADD_FAILURE() << "no error for " << text;
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(MeshJson, ReadsAndChecksFields) {
    const Json good = Json::parse(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 2]})");
    const MeshData m = ReadMeshJson(good, "tri.json");
    ASSERT_EQ(m.vertices.size(), 3u);
    // No normals are given, so they come from the winding: the edges run along +x and +y, and
    // their cross product is +z.
    EXPECT_NEAR(m.vertices[0].normal.z, 1.0f, 1e-5f);

    // 4294967296 is 2 to the 32nd and would wrap to 0, a valid index, if it were narrowed to 32
    // bits before the range check; the message must show the full value.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"vertices": [[0,0,0]], "triangles": [0, 0, 1]})", "triangles"},
        {R"({"vertices": [[0,0]], "triangles": []})", "vertices"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1]})", "triangles"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 2], "normals": [[0,0,1]]})",
         "normals"},
        {R"({"triangles": []})", "vertices"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 4294967296]})",
         "triangles: index 4294967296 is past the 3 vertices"},
    };
    // Counts past the limits are refused before any entry is read.
    const Json many = Json(std::vector<Json>(3 * limits::kMeshTriangles + 1));
    // The entries of `many` are nulls, neither positions nor indices, so a message about the count
    // shows that it was checked first. Its 3,000,001 entries are one more than a million triangles
    // need.
    const std::pair<Json, const char*> huge[] = {
        {{{"vertices", many}, {"triangles", Json::array()}},
         "mesh.json: vertices: more than 1000000 vertices"},
        {{{"vertices", Json::array()}, {"triangles", many}},
         "mesh.json: triangles: more than 1000000 triangles"},
    };
    for (const auto& [doc, message] : huge) {
        try {
            ReadMeshJson(doc, "mesh.json");
            ADD_FAILURE() << "no error for " << message;
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    for (const auto& [text, field] : bad) {
        try {
            ReadMeshJson(Json::parse(text), "mesh.json");
            ADD_FAILURE() << "no error for " << text;
        } catch (const DataError& e) {
            const std::string what = e.what();
            // Unlike the cases above, these look only for the file name and the given text within
            // the message, so the rest of the wording may change.
            EXPECT_NE(what.find("mesh.json"), std::string::npos) << what;
            EXPECT_NE(what.find(field), std::string::npos) << what;
        }
    }
}

} // namespace
} // namespace engine::gfx
