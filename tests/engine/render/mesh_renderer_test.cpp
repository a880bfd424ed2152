/*
 * Checks that mesh renderers share a material until one is tinted, and that mesh names and bad
 * fields are handled on loading. Renderers are made by passing a small scene document through the
 * scene loader, so that materials are found by name among the fixture's assets and mistakes come
 * back as data errors.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Color;

class MeshRendererTest : public RuntimeFixture {
protected:
    // Starts on the render fixture's assets, where the Skin material is found.
    void SetUp() override { Start("tests/fixtures/render"); }
    engine::MeshRenderer* LoadHand(const std::string& name, const engine::Json& fields) {
        // The document is built in memory; "hands.json" is the name that error messages give for
        // it.
        engine::SceneLoader loader(W(), Rt().GetAssets());
        engine::Json doc = {
            {"objects",
             {{{"name", name}, {"components", {{{"type", "MeshRenderer"}, {"fields", fields}}}}}}}};
        return loader.LoadScene(doc, "hands.json", W().ActiveScene())
            .front()
            ->GetComponent<engine::MeshRenderer>();
    }
};

TEST_F(MeshRendererTest, TintingOneRendererLeavesTheOthersOfItsMaterialAlone) {
    auto* player = LoadHand("Player", {{"_mesh", "capsule"}, {"_material", "Skin"}});
    auto* opponent = LoadHand("Opponent", {{"_mesh", "capsule"}, {"_material", "Skin"}});
    const Color skin(0.9f, 0.7f, 0.6f, 1);
    ASSERT_EQ(player->SharedMaterial(), opponent->SharedMaterial());
    EXPECT_EQ(player->GetColor(), skin);
    // Asked after GetColor: reading the colour must not make a material of the renderer's own.
    EXPECT_FALSE(player->HasOwnMaterial());

    player->SetColor({1, 0, 0, 1});
    // The address is kept to show that a second tint changes the same instance instead of making
    // another.
    engine::Material* own = &player->OwnMaterial();
    player->SetColor({0, 0, 1, 1});
    EXPECT_EQ(&player->OwnMaterial(), own); // made once
    EXPECT_EQ(player->DrawnMaterial(), own);
    EXPECT_EQ(player->GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(own->Name(), "Skin (Instance)");
    EXPECT_EQ(opponent->GetColor(), skin);
    // The shared material keeps its colour, which is why the opponent still draws as before.
    EXPECT_EQ(player->SharedMaterial()->GetColor(), skin);
    EXPECT_EQ(opponent->DrawnMaterial(), opponent->SharedMaterial());
}

TEST_F(MeshRendererTest, MeshNamesAndMaterialErrors) {
    struct KindCase {
        const char* mesh;
        engine::MeshKind kind;
    };
    // A name that is not one of the built-in shapes, such as Crown, counts as a mesh asset.
    for (const KindCase& c :
         {KindCase{"box", engine::MeshKind::Box}, KindCase{"sphere", engine::MeshKind::Sphere},
          KindCase{"capsule", engine::MeshKind::Capsule}, KindCase{"cylinder", engine::MeshKind::Cylinder},
          KindCase{"plane", engine::MeshKind::Plane}, KindCase{"Crown", engine::MeshKind::Asset}})
        EXPECT_EQ(engine::MeshKindOf(c.mesh), c.kind) << c.mesh;

    // Without a material a renderer draws white, and a tint still gets its own material.
    auto* plain = LoadHand("Plain", engine::Json::object());
    EXPECT_EQ(plain->DrawnMaterial(), nullptr);
    EXPECT_EQ(plain->GetColor(), Color::White());
    plain->SetColor({0, 1, 0, 1});
    EXPECT_EQ(plain->GetColor(), Color(0, 1, 0, 1));

    struct ErrorCase {
        engine::Json fields;
        std::string message;
    };
    // Each message leads with the path to the bad field, counted from 0, so a scene's author can
    // find it.
    const ErrorCase errors[] = {
        {{{"_mesh", ""}},
         "hands.json: objects[0].components[0].fields._mesh: names a mesh: box, sphere, capsule, cylinder, "
         "plane or "
         "a mesh asset"},
        {{{"_material", "Velvet"}},
         "hands.json: objects[0].components[0].fields._material: the asset \"Velvet\" cannot be used: no "
         "asset "
         "named \"Velvet\""},
    };
    for (const ErrorCase& e : errors) {
        try {
            LoadHand("Broken", e.fields);
            // Reached only if the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& err) {
            // Looks for the message within the whole text, so that words around it do not matter.
            EXPECT_NE(std::string(err.what()).find(e.message), std::string::npos) << err.what();
        }
    }
}

} // namespace
} // namespace uitest
