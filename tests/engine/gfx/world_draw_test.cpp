// What the drawing walk takes from the world, without drawing it.
#include "engine/gfx/world_draw.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/fx/screen_effects.h"
#include "engine/gfx/mesh.h"
#include "engine/physics/rope.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/effects.h"

namespace engine::gfx {
namespace {

class WorldDraw : public testing::Test {
protected:
    WorldDraw() : rt(Config()) {}
    static RuntimeConfig Config() {
        RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/render/meshes";
        cfg.dataDir = testing::TempDir() + "formhand-world-draw";
        return cfg;
    }
    SceneObject* Make(const std::string& name, Vec3 position = Vec3(0.0f)) {
        SceneObject* o = rt.GetWorld().CreateObject(name);
        o->GetTransform().SetPosition(position);
        return o;
    }
    DrawList Fill() {
        DrawList list;
        drawer.Fill(rt.GetWorld(), rt.GetAssets(), list);
        return list;
    }
    StandardRuntime rt;
    WorldDrawer drawer;
};

TEST_F(WorldDraw, MeshRenderersOfActiveObjectsWithTheirMeshesAndColours) {
    Make("Camera", {0, 0, -5})->AddComponent<Camera>();
    const struct {
        std::string mesh;
        MeshKind kind;
        size_t vertices; // of a mesh asset
    } cases[] = {
        {"box", MeshKind::Box, 0},
        {"sphere", MeshKind::Sphere, 0},
        {"Pyramid", MeshKind::Asset, 16},
        {"Wedge", MeshKind::Asset, 3},
    };
    for (const auto& c : cases) {
        auto* r = Make(c.mesh, {1, 2, 3})->AddComponent<MeshRenderer>();
        r->SetMesh(c.mesh);
        r->SetColor({0.5f, 0.25f, 1.0f, 1.0f});
    }
    Make("hidden")->AddComponent<MeshRenderer>()->Owner().SetActive(false);
    Make("switched off")->AddComponent<MeshRenderer>()->SetEnabled(false);

    const DrawList list = Fill();
    ASSERT_EQ(list.meshes.size(), std::size(cases));
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        EXPECT_EQ(d.shape, cases[i].kind) << cases[i].mesh;
        EXPECT_EQ(d.color, Color(0.5f, 0.25f, 1.0f, 1.0f));
        EXPECT_EQ(Vec3(d.model[3]), Vec3(1, 2, 3));
        if (cases[i].kind == MeshKind::Asset) {
            ASSERT_TRUE(d.custom);
            EXPECT_EQ(d.custom->vertices.size(), cases[i].vertices) << cases[i].mesh;
        }
    }
    EXPECT_EQ(list.view.eye, Vec3(0, 0, -5));
    EXPECT_FALSE(list.hasLight);
}

TEST_F(WorldDraw, MeshesThatAreNotThereAreNamedOnceAndSkipped) {
    Make("Camera")->AddComponent<Camera>();
    LogCapture log;
    for (const char* mesh : {"Nothing", "BadWedge"})
        for (int copy = 0; copy < 2; ++copy)
            Make(mesh)->AddComponent<MeshRenderer>()->SetMesh(mesh);
    EXPECT_TRUE(Fill().meshes.empty());
    EXPECT_TRUE(Fill().meshes.empty());
    EXPECT_EQ(log.CountExact("Mesh \"Nothing\" of Nothing is not a mesh asset; it is not drawn"), 1u);
    EXPECT_EQ(log.CountExact("Mesh \"BadWedge\" of BadWedge is not a mesh asset; it is not drawn"), 1u);
    EXPECT_TRUE(log.Contains(
        "tests/fixtures/render/meshes/meshes/BadWedge.json (mesh): triangles: index 7 is past the "
        "3 vertices"))
        << log.Texts(LogLevel::Error).front();
}

TEST_F(WorldDraw, WithoutACameraOnlyTheInterfaceIsDrawn) {
    Make("Box")->AddComponent<MeshRenderer>();
    const DrawList list = Fill();
    EXPECT_TRUE(list.meshes.empty());
    EXPECT_EQ(list.view.backgroundTop, Color::Black());
}

TEST_F(WorldDraw, ShadowsAndOutlinesComeBeforeTheirImageInComponentOrder) {
    SceneObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = Make("Button");
    button->GetTransform().SetParent(canvas, false);
    button->EnsureRect().sizeDelta = {100, 50};
    auto* image = button->AddComponent<Image>();
    image->SetColor({1, 1, 1, 0.5f});
    auto* shadow = button->AddComponent<Shadow>();
    shadow->SetEffectDistance({4, -6});
    shadow->SetEffectColor({0, 0, 0, 0.8f});
    button->AddComponent<Outline>()->SetEffectDistance({2, 3});
    button->AddComponent<Shadow>()->SetEnabled(false);
    rt.Step(); // lays the interface out

    const DrawList list = Fill();
    const Vec2 offsets[] = {{4, -6}, {2, 3}, {2, -3}, {-2, 3}, {-2, -3}, {0, 0}};
    ASSERT_EQ(list.ui.size(), std::size(offsets));
    const CanvasRect rect = list.ui.back().quad.rect;
    EXPECT_EQ(rect.Size(), Vec2(100, 50));
    for (size_t i = 0; i < list.ui.size(); ++i) {
        EXPECT_EQ(list.ui[i].quad.rect.min, rect.min + offsets[i]) << i;
    }
    EXPECT_FLOAT_EQ(list.ui[0].quad.color.a, 0.4f) << "the effect's alpha times the image's";
    EXPECT_EQ(list.ui.back().quad.color, Color(1, 1, 1, 0.5f));
}

// A rope is drawn along its elements that are not torn, with or without a renderer beside it; a renderer only
// gives it its colour. A whole rope is one line from its first node to its last that passes over every node
// and sags between its ends (kRopeSag of its length at the middle); a torn rope is a line for each run of
// whole elements, through their nodes, and none across the torn element.
TEST_F(WorldDraw, EveryRopeIsDrawnAlongItsWholeElementsInTheColourOfTheRendererBesideIt) {
    Make("Camera", {0, 0, -5})->AddComponent<Camera>();
    const struct {
        const char* name;
        bool renderer;
        int torn; // the element torn, or -1
        Color color;
    } cases[] = {
        {"bare", false, -1, Color::White()},
        {"coloured", true, -1, Color(0.9f, 0.6f, 0.1f, 1.0f)},
        {"torn", true, 2, Color(0.9f, 0.6f, 0.1f, 1.0f)},
    };
    std::vector<SceneObject*> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (SceneObject* o : made)
            rt.GetWorld().DestroyImmediate(o);
        SceneObject* left = Make("Left", {-3, 1, 0});
        SceneObject* right = Make("Right", {3, 1, 0});
        SceneObject* o = Make(c.name);
        made = {left, right, o};
        o->SetActive(false);
        auto* rope = o->AddComponent<Rope>();
        rope->SetAnchors(left, Vec3(0.0f), right, Vec3(0.0f));
        if (c.renderer)
            o->AddComponent<MeshRenderer>()->SetColor(c.color);
        o->SetActive(true);
        if (c.torn >= 0)
            rope->TearAt(c.torn);

        const DrawList list = Fill();
        EXPECT_TRUE(list.meshes.empty());
        const std::vector<Vec3> nodes = rope->NodePositions();
        ASSERT_GE(rope->ElementCount(), 4);
        for (const LineDraw& line : list.lines)
            EXPECT_EQ(line.color, c.color);
        if (c.torn < 0) {
            ASSERT_EQ(list.lines.size(), 1u);
            const std::vector<Vec3>& points = list.lines[0].points;
            EXPECT_EQ(points.front(), nodes.front());
            EXPECT_EQ(points.back(), nodes.back());
            // Over each node the line runs below it, lowest at the middle, by the sag.
            const float length = glm::length(nodes.back() - nodes.front());
            float lowest = 0.0f;
            for (const Vec3& p : points) {
                EXPECT_GE(p.x, -3.0f - 1e-4f);
                EXPECT_LE(p.x, 3.0f + 1e-4f);
                lowest = std::max(lowest, 1.0f - p.y);
            }
            EXPECT_NEAR(lowest, WorldDrawer::kRopeSag * length, 0.02f);
            continue;
        }
        // Torn: the runs before and after the torn element, each through its nodes exactly.
        std::vector<std::vector<Vec3>> expected(2);
        for (const RopeElement& e : rope->Elements()) {
            if (e.torn)
                continue;
            std::vector<Vec3>& run = expected[e.startNode < rope->Elements()[c.torn].endNode ? 0 : 1];
            if (run.empty())
                run.push_back(nodes[e.startNode]);
            run.push_back(nodes[e.endNode]);
        }
        ASSERT_EQ(list.lines.size(), 2u);
        EXPECT_EQ(list.lines[0].points, expected[0]);
        EXPECT_EQ(list.lines[1].points, expected[1]);
    }
}

// A soft shadow is the copy at its offset and a ring of fainter copies round it, within its softness, all
// before the image.
TEST_F(WorldDraw, ASoftShadowIsARingOfFainterCopiesRoundItsOffset) {
    SceneObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* label = Make("Label");
    label->GetTransform().SetParent(canvas, false);
    label->EnsureRect().sizeDelta = {100, 50};
    label->AddComponent<Image>();
    auto* shadow = label->AddComponent<Shadow>();
    shadow->SetEffectDistance({0, -6});
    shadow->SetEffectColor({0, 0, 0, 0.5f});
    shadow->SetSoftness(4.0f);
    rt.Step();

    const DrawList list = Fill();
    ASSERT_EQ(list.ui.size(), 8u) << "seven copies, then the image";
    const Vec2 image = list.ui.back().quad.rect.min;
    Vec2 centre(0.0f);
    for (size_t i = 0; i + 1 < list.ui.size(); ++i) {
        const Vec2 offset = list.ui[i].quad.rect.min - image;
        EXPECT_LE(glm::length(offset - Vec2(0, -6)), 4.0f + 1e-3f) << i;
        EXPECT_LT(list.ui[i].quad.color.a, 0.5f) << i;
        centre += offset / 7.0f;
    }
    EXPECT_LT(glm::length(centre - Vec2(0, -6)), 1e-3f) << "spread evenly round the offset";
}

// A hard hit flashes the drawn view and shakes it, only while screen effects are on, and only for a moment;
// the camera itself never moves.
TEST_F(WorldDraw, AHitFlashesAndShakesTheDrawnViewOnlyWithScreenEffectsOn) {
    Camera* camera = Make("Camera", {0, 1, -5})->AddComponent<Camera>();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        ScreenEffects::Reset();
        ScreenEffects::SetEnabled(on);
        rt.Step();
        const Mat4 still = camera->ViewMatrix();
        ScreenEffects::Hit(Color(1, 0, 0, 0.4f), 0.2f);
        rt.Step();
        DrawList list = Fill();
        EXPECT_EQ(list.view.flash.a > 0.0f, on);
        EXPECT_EQ(list.view.view != still, on) << "shaken";
        EXPECT_EQ(camera->ViewMatrix(), still);
        rt.RunSeconds(ScreenEffects::kShakeSeconds + 0.05);
        list = Fill();
        EXPECT_EQ(list.view.flash.a, 0.0f) << "the flash is over";
        EXPECT_EQ(list.view.view, camera->ViewMatrix()) << "the shake is over";
    }
    ScreenEffects::Reset();
}

// A camera with a horizon colour is drawn as a sky with fog in that colour; without one, as the plain
// gradient. A material's pattern and tiling go with its mesh.
TEST_F(WorldDraw, AHorizonColourMakesASkyWithFogAndPatternsGoWithTheirMeshes) {
    Camera* camera = Make("Camera", {0, 1, -5})->AddComponent<Camera>();
    Material material;
    material.SetTexture("Tiles");
    Make("Ground")->AddComponent<MeshRenderer>()->SetSharedMaterial(&material);
    DrawList list = Fill();
    EXPECT_FALSE(list.view.sky);
    EXPECT_FALSE(list.view.fog);
    ASSERT_EQ(list.meshes.size(), 1u);
    EXPECT_EQ(list.meshes[0].texture, "Tiles");
    EXPECT_EQ(list.meshes[0].tiling, 1.0f);

    const Color horizon(0.8f, 0.9f, 1.0f, 1.0f);
    camera->SetHorizonColor(horizon);
    list = Fill();
    EXPECT_TRUE(list.view.sky);
    EXPECT_TRUE(list.view.fog);
    EXPECT_EQ(list.view.fogColor, horizon);
    EXPECT_EQ(list.view.backgroundBottom, horizon);
}

} // namespace
} // namespace engine::gfx
