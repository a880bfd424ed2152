#pragma once
// Fills a draw list from the world: the 3D view through the main camera (its mesh renderers, ropes, particle
// bursts and the first directional light) and then every canvas's images and text in drawing order, each
// after the drop shadows and outlines of its object.

#include <set>
#include <string>

#include "engine/gfx/draw_list.h"

namespace engine {
class World;
class Assets;
} // namespace engine

namespace engine::gfx {

class WorldDrawer {
public:
    // Every rope is drawn through its nodes, element by element, in the colour of a mesh renderer on its
    // object (white without one); that renderer draws no mesh of its own.
    static constexpr float kRopeWidth = 0.08f;

    void Fill(World& world, Assets& assets, DrawList& list);

private:
    void FillView(World& world, Assets& assets, DrawList& list);
    void FillUi(World& world, DrawList& list);
    std::set<std::string> _missingMeshes; // named once in the log, then skipped quietly
};

} // namespace engine::gfx
