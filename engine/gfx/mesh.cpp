#include "engine/gfx/mesh.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/data_limits.h"

namespace engine::gfx {

namespace {

constexpr float kPi = 3.14159265358979f;

void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vec3& p : {a, b, c, d})
        m.vertices.push_back({p, n});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = s;
            Vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const Vec3 c = n * h;
            // Corners in the order that turns counter-clockwise seen from outside.
            if (s > 0)
                AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
            else
                AddQuad(m, c - u - v, c - u + v, c + u + v, c + u - v, n);
        }
    }
    return m;
}

// A surface of revolution about y: `profile` gives (radius, height, normal radius, normal height) from bottom
// to top.
MeshData Lathe(const std::vector<Vec4>& profile, int segments) {
    MeshData m;
    for (const Vec4& p : profile) {
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float cs = std::cos(a), sn = std::sin(a);
            m.vertices.push_back(
                {{p.x * cs, p.y, p.x * sn}, glm::normalize(Vec3(p.z * cs, p.w, p.z * sn) + Vec3(1e-9f))});
        }
    }
    const auto ring = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            const uint32_t a = r * ring + i, b = a + 1, c = a + ring, d = c + 1;
            for (uint32_t k : {a, c, b, b, c, d})
                m.indices.push_back(k);
        }
    }
    return m;
}

std::vector<Vec4> SphereProfile(float radius, float centreY, float fromAngle, float toAngle, int rings) {
    std::vector<Vec4> out;
    for (int i = 0; i <= rings; ++i) {
        const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(rings);
        const float r = std::cos(t), y = std::sin(t);
        out.push_back({radius * r, centreY + radius * y, r, y});
    }
    return out;
}

MeshData Cylinder(int segments) {
    MeshData m = Lathe({{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, segments);
    // The caps: fans around centre vertices.
    for (float y : {-1.0f, 1.0f}) {
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        const Vec3 n(0.0f, y, 0.0f);
        m.vertices.push_back({{0.0f, y, 0.0f}, n});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n});
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            if (y > 0)
                m.indices.insert(m.indices.end(), {centre, centre + i + 2, centre + i + 1});
            else
                m.indices.insert(m.indices.end(), {centre, centre + i + 1, centre + i + 2});
        }
    }
    return m;
}

Vec3 ReadVec3(const Json& v, LoadContext& ctx) {
    detail::ExpectArray(v, 3, ctx);
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        out[i] = detail::JsonFloat(v[static_cast<size_t>(i)], ctx);
    }
    return out;
}

void CheckIndices(const MeshData& m, const std::function<void(const std::string&)>& fail) {
    if (m.indices.size() % 3 != 0)
        fail("the triangle list holds " + std::to_string(m.indices.size()) + " indices, not a multiple of 3");
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size())
            fail("index " + std::to_string(i) + " is past the " + std::to_string(m.vertices.size()) +
                 " vertices");
}

} // namespace

static MeshData MakeShapeData(MeshKind shape, int segments, int rings);

float MeasureRadius(const MeshData& mesh) {
    float r = 0.0f;
    for (const auto& v : mesh.vertices)
        r = std::max(r, glm::length(v.position));
    return r;
}

MeshData MakeShape(MeshKind shape, int segments, int rings) {
    MeshData m = MakeShapeData(shape, segments, rings);
    m.boundingRadius = MeasureRadius(m);
    return m;
}

static MeshData MakeShapeData(MeshKind shape, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings / 2 * 2);
    switch (shape) {
    case MeshKind::Box:
        return Box();
    case MeshKind::Sphere:
        return Lathe(SphereProfile(0.5f, 0.0f, -kPi / 2, kPi / 2, rings), segments);
    case MeshKind::Capsule: {
        auto profile = SphereProfile(0.5f, -0.5f, -kPi / 2, 0.0f, rings / 2);
        const auto top = SphereProfile(0.5f, 0.5f, 0.0f, kPi / 2, rings / 2);
        profile.insert(profile.end(), top.begin(), top.end());
        return Lathe(profile, segments);
    }
    case MeshKind::Cylinder:
        return Cylinder(segments);
    case MeshKind::Plane: {
        MeshData m;
        AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
        return m;
    }
    case MeshKind::Asset:
        break;
    }
    return {};
}

void ComputeNormals(MeshData& mesh) {
    for (auto& v : mesh.vertices)
        v.normal = Vec3(0.0f);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        MeshVertex& a = mesh.vertices[mesh.indices[t]];
        MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
        // Triangles turn counter-clockwise seen from outside (as in OBJ files): (b - a) x (c - a) points out.
        const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (auto& v : mesh.vertices) {
        const float len = glm::length(v.normal);
        v.normal = len > 1e-12f ? v.normal / len : math::Up;
    }
}

MeshData ReadMeshJson(const Json& document, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    if (!document.is_object())
        ctx.Fail("a mesh is a JSON object with \"vertices\" and \"triangles\"");
    MeshData m;
    for (const char* key : {"vertices", "triangles"})
        if (!document.contains(key) || !document.at(key).is_array()) {
            LoadContext::Scope s(ctx, key);
            ctx.Fail("expected an array");
        }
    {
        LoadContext::Scope s(ctx, "vertices");
        const Json& vs = document.at("vertices");
        if (vs.size() > limits::kMeshVertices)
            ctx.Fail("more than " + std::to_string(limits::kMeshVertices) + " vertices");
        for (size_t i = 0; i < vs.size(); ++i) {
            LoadContext::Scope si(ctx, std::to_string(i));
            m.vertices.push_back({ReadVec3(vs[i], ctx), Vec3(0.0f)});
        }
    }
    {
        LoadContext::Scope s(ctx, "triangles");
        if (document.at("triangles").size() > 3 * limits::kMeshTriangles)
            ctx.Fail("more than " + std::to_string(limits::kMeshTriangles) + " triangles");
        for (const Json& i : document.at("triangles")) {
            if (!i.is_number_unsigned())
                ctx.Fail("expected vertex indices (whole numbers from 0)");
            // Checked before it is narrowed: 4294967296 would otherwise name vertex 0.
            if (i.get<uint64_t>() >= m.vertices.size())
                ctx.Fail("index " + std::to_string(i.get<uint64_t>()) + " is past the " +
                         std::to_string(m.vertices.size()) + " vertices");
            m.indices.push_back(static_cast<uint32_t>(i.get<uint64_t>()));
        }
        CheckIndices(m, [&](const std::string& what) { ctx.Fail(what); });
    }
    if (document.contains("normals")) {
        LoadContext::Scope s(ctx, "normals");
        const Json& ns = document.at("normals");
        if (!ns.is_array() || ns.size() != m.vertices.size())
            ctx.Fail("expected one normal per vertex (" + std::to_string(m.vertices.size()) + ")");
        for (size_t i = 0; i < ns.size(); ++i) {
            LoadContext::Scope si(ctx, std::to_string(i));
            m.vertices[i].normal = ReadVec3(ns[i], ctx);
        }
    } else {
        ComputeNormals(m);
    }
    return m;
}

MeshData ReadMeshObj(const std::string& text, const std::string& file) {
    std::vector<Vec3> positions, normals;
    MeshData m;
    std::vector<bool> given; // per vertex: its normal came with the file
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        throw DataError(file + ":" + std::to_string(lineNo) + ": " + what);
    };
    auto resolve = [&](long i, size_t count) -> size_t {
        const long idx = i < 0 ? static_cast<long>(count) + i : i - 1;
        if (i == 0 || idx < 0 || idx >= static_cast<long>(count))
            fail("index " + std::to_string(i) + " is outside the " + std::to_string(count) + " given");
        return static_cast<size_t>(idx);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#')
            continue;
        if (tag == "v" || tag == "vn") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
                !std::isfinite(p.z))
                fail("expected three numbers after \"" + tag + "\"");
            (tag == "v" ? positions : normals).push_back(p);
        } else if (tag == "f") {
            std::vector<uint32_t> corners;
            std::string corner;
            while (ls >> corner) {
                long vi = 0, ni = 0;
                const auto slash = corner.find('/');
                try {
                    vi = std::stol(corner.substr(0, slash));
                    const auto last = corner.rfind('/');
                    const bool hasNormal =
                        slash != std::string::npos && last != slash && last + 1 < corner.size();
                    if (hasNormal)
                        ni = std::stol(corner.substr(last + 1));
                } catch (const std::exception&) {
                    fail("bad face corner \"" + corner + "\"");
                }
                // Each corner is a vertex of its own (so the triangles stay fewer than the vertices).
                if (m.vertices.size() >= limits::kMeshVertices)
                    fail("more than " + std::to_string(limits::kMeshVertices) + " vertices");
                const size_t p = resolve(vi, positions.size());
                Vec3 n(0.0f);
                if (ni != 0)
                    n = normals[resolve(ni, normals.size())];
                given.push_back(ni != 0);
                corners.push_back(static_cast<uint32_t>(m.vertices.size()));
                m.vertices.push_back({positions[p], n});
            }
            if (corners.size() < 3)
                fail("a face needs at least three corners");
            for (size_t k = 1; k + 1 < corners.size(); ++k)
                m.indices.insert(m.indices.end(), {corners[0], corners[k], corners[k + 1]});
        }
    }
    if (m.indices.empty())
        throw DataError(file + ": no faces");
    // Faces without normals get flat ones from their winding; each corner is a vertex of its own.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const Vec3 n = glm::cross(m.vertices[b].position - m.vertices[a].position,
                                  m.vertices[c].position - m.vertices[a].position);
        const float len = glm::length(n);
        for (uint32_t i : {a, b, c})
            if (!given[i])
                m.vertices[i].normal = len > 1e-12f ? n / len : math::Up;
    }
    return m;
}

void MeshAsset::Read(const Json& document, LoadContext& ctx) {
    if (!document.contains("mesh")) {
        ctx.Fail("a mesh asset holds its \"mesh\"");
    }
    SetData(ReadMeshJson(document.at("mesh"), ctx.file + " (mesh)"));
}

std::unique_ptr<Asset> LoadObjFile(const std::filesystem::path& file) {
    auto asset = std::make_unique<MeshAsset>();
    asset->SetData(ReadMeshObj(Assets::ReadDataFile(file), file.string()));
    return asset;
}

} // namespace engine::gfx
