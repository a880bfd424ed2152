#pragma once
// What one frame draws, as plain data: the 3D view (meshes, light, camera) and the user interface over it.
// The drawing subsystem fills a draw list from the world's active objects; the renderer draws it. Nothing in
// a draw list outlives the frame that filled it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine::gfx {

struct MeshData;

struct MeshDraw {
    MeshKind shape = MeshKind::Box;
    std::shared_ptr<const MeshData> custom; // the mesh of MeshKind::Asset
    Mat4 model{1.0f};
    Color color = Color::White();
    bool castsShadow = true;
    // A repeating grey pattern the colour is multiplied by (a PNG of the assets by name, empty for none),
    // laid on each face along its two longest axes, `tiling` world units to a repeat.
    std::string texture;
    float tiling = 1.0f;
};

// A round tube through points in the world (a rope through its node positions), drawn with its
// material's pattern along it.
struct LineDraw {
    std::vector<Vec3> points;
    float width = 0.05f; // world units across
    Color color = Color::White();
    std::string texture;
};

// A camera-facing round dot in the world (one particle of a burst).
struct ParticleDraw {
    Vec3 position{0.0f};
    float size = 0.1f; // world units across
    Color color = Color::White();
};

// A key light from one direction, a sky-and-ground ambient (the sky's colour on faces turned up, the
// ground's on faces turned down, blended between) and a soft rim on the edges that turn away from the eye.
struct LightSetup {
    Vec3 direction{0.3f, -1.0f, 0.5f}; // the way the light travels
    Color color = Color::White();
    float intensity = 1.0f;
    Color ambient{0.35f, 0.37f, 0.42f, 1.0f};      // from the sky
    Color groundAmbient{0.3f, 0.27f, 0.22f, 1.0f}; // bounced from the ground
    float rim = 0.35f;
};

struct ViewSetup {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 eye{0.0f};
    // The sky behind everything: the top colour overhead, fading to the bottom colour at the horizon (the
    // fog's colour below it); without a camera, a plain gradient up the screen.
    Color backgroundTop{0.55f, 0.72f, 0.92f, 1.0f};
    Color backgroundBottom{0.85f, 0.9f, 0.95f, 1.0f};
    bool sky = false;
    // Distance fog: from `fogStart` to `fogEnd` units from the eye the world fades into `fogColor`.
    bool fog = false;
    Color fogColor{0.85f, 0.9f, 0.95f, 1.0f};
    float fogStart = 20.0f;
    float fogEnd = 60.0f;
    // A flash over the 3D view (under the user interface), in its colour and alpha; none at alpha 0.
    Color flash{1.0f, 1.0f, 1.0f, 0.0f};
};

// A rectangle of the user interface in canvas pixels (origin bottom left, y up).
struct UiQuad {
    CanvasRect rect;
    Color color = Color::White();
    float cornerRadius = 0.0f; // canvas pixels
    float fill = 1.0f;         // horizontal fill fraction, from the left edge
    std::string sprite;        // PNG file name in the assets, or empty for a plain colour
    UiClip clip;               // nothing outside it shows
};

// Styled runs of text laid out in a rectangle: words wrap at its width, lines and the block follow the
// alignment.
struct TextDraw {
    CanvasRect rect;
    std::vector<TextRun> runs;
    TextAlignment align = TextAlignment::MiddleCenter;
    UiClip clip;
};

// One element of the user interface, drawn in list order (hierarchy order) over the 3D view.
struct UiItem {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    UiQuad quad;
    TextDraw text;
};

struct DrawList {
    ViewSetup view;
    LightSetup light;
    bool hasLight = false;
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    std::vector<ParticleDraw> particles; // over the meshes, blended by their alpha
    std::vector<UiItem> ui;

    void Clear() {
        meshes.clear();
        lines.clear();
        particles.clear();
        ui.clear();
        hasLight = false;
        view = {};
        light = {};
    }
    void AddQuad(const UiQuad& q) { ui.push_back({UiItem::Kind::Quad, q, {}}); }
    void AddText(const TextDraw& t) { ui.push_back({UiItem::Kind::Text, {}, t}); }
};

} // namespace engine::gfx
