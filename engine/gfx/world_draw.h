#pragma once
// Fills a draw list from the world: the 3D view through the main camera (its mesh renderers, ropes, particle
// bursts and the first directional light) and then every canvas's images and text in drawing order, each
// after the drop shadows and outlines of its object.

#include <set>
#include <string>
#include <vector>

#include "engine/gfx/draw_list.h"

namespace engine {
class World;
class Assets;
class Camera;
class Rope;
} // namespace engine

namespace engine::gfx {

class WorldDrawer {
public:
    // Every rope is drawn as a round tube through its nodes, in the colour and pattern of a mesh renderer on
    // its object (white without one); that renderer draws no mesh of its own. A whole rope sags between its
    // ends by kRopeSag of its length.
    static constexpr float kRopeWidth = 0.14f;
    static constexpr float kRopeSag = 0.04f;
    // The world fades into the horizon's colour from kFogStart to kFogEnd units from the eye.
    static constexpr float kFogStart = 22.0f;
    static constexpr float kFogEnd = 70.0f;

    void Fill(World& world, Assets& assets, DrawList& list);

private:
    void FillView(World& world, Assets& assets, DrawList& list);
    void FillUi(World& world, DrawList& list);
    static void FillCamera(const Camera& camera, ViewSetup& view);
    static void FillRope(const Rope& rope, DrawList& list);
    static void Sag(std::vector<Vec3>& points);
    std::set<std::string> _missingMeshes; // named once in the log, then skipped quietly
};

} // namespace engine::gfx
