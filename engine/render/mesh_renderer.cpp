/*
 * Resolves what a mesh is drawn with: a built-in shape or mesh asset, and a material. Renderers
 * draw the shared material until OwnMaterial makes a private copy, which then takes precedence
 * until SetSharedMaterial drops it.
 */
#include "engine/render/mesh_renderer.h"

#include <string_view>

#include "engine/core/scene_object.h"

namespace engine {

// Fields are copied one by one, so a field added to Material needs a line here or instances lose
// it.
std::unique_ptr<Material> Material::Copy() const {
    auto m = std::make_unique<Material>();
    m->_color = _color;
    m->_texture = _texture;
    m->_tiling = _tiling;
    m->SetName(AssetName() + " (Instance)");
    return m;
}

// The match is exact, so "Box" counts as an asset name.
MeshKind MeshKindOf(const std::string& mesh) {
    // Asked every frame of every drawn mesh: names of other lengths are passed over without a comparison.
    static constexpr std::pair<std::string_view, MeshKind> kKinds[] = {{"box", MeshKind::Box},
                                                                       {"sphere", MeshKind::Sphere},
                                                                       {"capsule", MeshKind::Capsule},
                                                                       {"cylinder", MeshKind::Cylinder},
                                                                       {"plane", MeshKind::Plane}};
    const std::string_view name = mesh;
    for (const auto& [builtIn, kind] : kKinds)
        if (name.size() == builtIn.size() && name == builtIn)
            return kind;
    return MeshKind::Asset;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("_mesh", &MeshRenderer::_mesh, ([](const std::string& m) {
                return m.empty() ? std::string(
                                       "names a mesh: box, sphere, capsule, cylinder, plane or a mesh asset")
                                 : std::string();
            }))
        .Field("_material", &MeshRenderer::_material)
        .Field("_castShadows", &MeshRenderer::_castShadows);
}

// Also discards the private copy and its changes, so a reference kept from OwnMaterial must not be
// used afterwards.
void MeshRenderer::SetSharedMaterial(Material* m) {
    _material = Handle<Material>(m);
    _own.reset();
}

// The copy is made on the first call; later changes to the shared material no longer reach this
// renderer.
Material& MeshRenderer::OwnMaterial() {
    if (!_own) {
        if (const Material* shared = _material.Get()) {
            _own = shared->Copy();
        } else {
            _own = std::make_unique<Material>();
            _own->SetName("Default (Instance)");
        }
    }
    return *_own;
}

// White stands in when there is neither a private nor a shared material.
Color MeshRenderer::GetColor() const {
    const Material* m = DrawnMaterial();
    return m ? m->GetColor() : Color::White();
}

const Material* MeshRenderer::DrawnMaterial() const {
    return _own ? _own.get() : _material.Get();
}

// Read from the transform on each call, so turning the object turns the light.
Vec3 DirectionalLight::Direction() const {
    return GetTransform().Forward();
}

} // namespace engine
