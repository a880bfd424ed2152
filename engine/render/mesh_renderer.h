#pragma once
// What the 3D view draws: mesh renderers with their materials, and the directional light.
//
// A drawing layer walks World::FindAll<MeshRenderer>() (active, enabled ones), draws MeshName() (a built-in
// kind, or a mesh asset by name) with the object's LocalToWorld(), coloured by DrawnMaterial()'s colour, lit
// by the first enabled DirectionalLight.

#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

// A material: a main colour and an optional texture (an image asset by name): a grey pattern the colour is
// multiplied by, repeating every `_tiling` world units over each face.
class Material : public Asset {
public:
    static void Describe(TypeBuilder<Material>& t) {
        t.Field("_color", &Material::_color)
            .Field("_texture", &Material::_texture)
            .Field("_tiling", &Material::_tiling);
    }
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    const std::string& Texture() const { return _texture; }
    void SetTexture(std::string texture) { _texture = std::move(texture); }
    float Tiling() const { return _tiling; }
    // A copy with the same values, named after this one with " (Instance)".
    std::unique_ptr<Material> Copy() const;

private:
    Color _color = Color::White();
    std::string _texture;
    float _tiling = 1.0f;
};

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Asset };
// The built-in kind of a mesh name ("box", "sphere", "capsule", "cylinder", "plane"); Asset for other names.
MeshKind MeshKindOf(const std::string& mesh);

class MeshRenderer : public Component {
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    const std::string& MeshName() const { return _mesh; }
    void SetMesh(std::string mesh) { _mesh = std::move(mesh); }
    MeshKind Kind() const { return MeshKindOf(_mesh); }

    // The material shared with other renderers (null when none is set: drawn white).
    Material* SharedMaterial() const { return _material.Get(); }
    void SetSharedMaterial(Material* m);
    // This renderer's own material: a copy of the shared one, made on first use, so that changing it leaves
    // the other renderers of the shared material as they are.
    Material& OwnMaterial();
    bool HasOwnMaterial() const { return _own != nullptr; }
    // Colour changes go to the own material.
    void SetColor(const Color& c) { OwnMaterial().SetColor(c); }
    Color GetColor() const;
    // The material to draw with: the own copy once made, else the shared one; null for plain white.
    const Material* DrawnMaterial() const;
    bool CastShadows() const { return _castShadows; }

private:
    std::string _mesh = "box";
    Handle<Material> _material;
    bool _castShadows = true;
    std::unique_ptr<Material> _own;
};

// Light from one direction: along its object's forward axis; with the ambient light of the sky
// (`_ambientColor`, on faces turned up) and of the ground (`_groundColor`, on faces turned down), and a rim
// of sky light of strength `_rim` on the edges that turn away from the eye.
class DirectionalLight : public Component {
public:
    static void Describe(TypeBuilder<DirectionalLight>& t) {
        t.Field("_color", &DirectionalLight::_color)
            .Field("_intensity", &DirectionalLight::_intensity)
            .Field("_ambientColor", &DirectionalLight::_ambientColor)
            .Field("_groundColor", &DirectionalLight::_groundColor)
            .Field("_rim", &DirectionalLight::_rim);
    }
    // The direction the light travels, in world axes.
    Vec3 Direction() const;
    Color LightColor() const { return _color; }
    float Intensity() const { return _intensity; }
    Color AmbientColor() const { return _ambientColor; }
    Color GroundColor() const { return _groundColor; }
    float Rim() const { return _rim; }

private:
    Color _color{1.0f, 0.96f, 0.9f, 1.0f};
    float _intensity = 1.0f;
    Color _ambientColor{0.4f, 0.42f, 0.48f, 1.0f};
    Color _groundColor{0.3f, 0.28f, 0.24f, 1.0f};
    float _rim = 0.0f;
};

} // namespace engine
