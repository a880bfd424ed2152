// The kit's rope is seen: in every shipped level that places one, the drawing walk draws it whole, in the
// kit's rope colour and pattern, from post to post: one line from its first node to its last, passing over
// every node.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/gfx/world_draw.h"
#include "engine/physics/rope.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/standard/standard_runtime.h"
#include "game/flow/game_manager.h"
#include "game/hands/player.h"
#include "game/obstacles/rope_wall.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Boots the game once to count the shipped levels, then once per level to inspect its ropes. Each
// pass resets the static state, starts the level by index, steps a few frames and fills a draw
// list from the world. For each rope wall it picks the lines whose ends coincide with the rope's
// end nodes and compares them with the Rope material and the node count. No frame is stepped
// between filling the list and reading the nodes, which is why exact comparison of positions
// works.
TEST(RopeDrawing, EveryShippedRopeIsDrawnAlongItsElementsInTheKitsRopeColour) {
    int levels = 0;
    {
        testsupport::TempDir data;
        engine::StandardRuntime runtime(testsupport::ConfigFor("assets", data));
        runtime.GetScenes().ReadBuildList();
        // One entry of the build list is not counted as a level: a list of 4 gives levels 0, 1 and
        // 2.
        levels = static_cast<int>(runtime.GetScenes().BuildScenes().size()) - 1;
    }
    int ropes = 0;
    for (int scene = 0; scene < levels; ++scene) {
        SCOPED_TRACE("Lvl_" + std::to_string(scene));
        engine::StaticState::ResetAll();
        testsupport::TempDir data;
        engine::StandardRuntime runtime(testsupport::ConfigFor("assets", data));
        ASSERT_TRUE(runtime.LoadMainScene());
        formhand::GameManager::PlayFromScene(scene);
        for (int frame = 0; frame < 5; ++frame)
            runtime.Step();
        auto* ropeMaterial = runtime.GetAssets().Load<engine::Material>("Rope");
        ASSERT_NE(ropeMaterial, nullptr);
        const engine::Color ropeColour = ropeMaterial->GetColor();
        engine::World& world = runtime.GetWorld();
        ASSERT_NE(world.FindFirst<formhand::Player>(), nullptr);
        engine::gfx::WorldDrawer drawer;
        engine::gfx::DrawList list;
        drawer.Fill(world, runtime.GetAssets(), list);
        for (const formhand::RopeWall* wall : world.FindAll<formhand::RopeWall>()) {
            ++ropes;
            const engine::Rope& rope = *wall->Rope;
            const auto* renderer = rope.GetComponent<engine::MeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->GetColor(), ropeColour);
            // The rope's line, found by its end points, post to post.
            const std::vector<engine::Vec3> nodes = rope.NodePositions();
            int drawn = 0;
            for (const engine::gfx::LineDraw& line : list.lines) {
                if (line.points.front() != nodes.front() || line.points.back() != nodes.back())
                    continue;
                ++drawn;
                EXPECT_EQ(line.color, ropeColour);
                EXPECT_EQ(line.texture, ropeMaterial->Texture());
                EXPECT_GE(line.points.size(), nodes.size()) << "a point at least for every node";
            }
            EXPECT_EQ(drawn, 1);
            // Projecting the span onto the wall's right axis leaves out sag and depth, and abs
            // makes the order of the posts irrelevant. Ends 3 units to either side give 6.
            const engine::Vec3 side = wall->GetTransform().Right();
            EXPECT_NEAR(std::abs(glm::dot(nodes.back() - nodes.front(), side)), 6.0f, 0.5f);
        }
        runtime.Shutdown();
    }
    // Without this count the test would pass with no rope anywhere, since the checks sit inside
    // the loop over rope walls.
    EXPECT_GT(ropes, 0) << "no shipped level places a rope";
}

} // namespace
