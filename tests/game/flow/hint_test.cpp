// The kit's hint board shows the text of the hint whose volume holds the player's hand, and nothing
// elsewhere; a hint without its text is refused, naming the file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/gfx/world_draw.h"
#include "engine/scene/scene_loader.h"
#include "game/flow/hint.h"
#include "tests/game/scene_test.h"

namespace {

// tests/fixtures/flow/scenes/Hints.json: "Near" (z 1 to 5, the whole width), "Beside" (z 2 to 6, after it in
// the level) and "Turned" (turned a quarter round: x -1 to 1, z 9 to 15).
class HintTest : public gametest::SceneTest {
protected:
    HintTest() : SceneTest("flow", "Hints") {}
    // The texts drawn on the canvas this frame.
    std::vector<std::string> DrawnTexts() {
        engine::gfx::WorldDrawer drawer;
        engine::gfx::DrawList list;
        drawer.Fill(World(), runtime->GetAssets(), list);
        std::vector<std::string> texts;
        for (const engine::gfx::UiItem& item : list.ui)
            if (item.kind == engine::gfx::UiItem::Kind::Text) {
                std::string text;
                for (const engine::TextRun& run : item.text.runs)
                    text += run.text;
                if (!text.empty())
                    texts.push_back(text);
            }
        return texts;
    }
};

TEST_F(HintTest, AHintIsShownWhileTheHandIsInsideItsVolumeAndHiddenOutside) {
    const struct {
        engine::Vec3 at;
        std::optional<std::string> shown;
    } cases[] = {
        {{0, 0, 0}, std::nullopt},
        {{0, 0, 3}, "Drag to run"},
        {{5.9f, 0, 1.1f}, "Drag to run"},
        {{0, 0, 5.5f}, "Shown only past the first"},
        {{0, 0, 6.5f}, std::nullopt},
        {{6.5f, 0, 3}, std::nullopt},
        {{0, 0, 14.5f}, "Pick the form\nthat beats the hand ahead"},
        {{1.5f, 0, 12}, std::nullopt},
        {{0, 0, 3}, "Drag to run"},
    };
    auto* board = World().FindFirst<formhand::HintBoard>();
    ASSERT_NE(board, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hand at " << c.at.x << ", " << c.at.z);
        player->GetTransform().SetPosition(c.at);
        runtime->Step();
        const formhand::Hint* shown = board->Shown();
        ASSERT_EQ(shown != nullptr, c.shown.has_value());
        const std::vector<std::string> drawn = DrawnTexts();
        if (c.shown) {
            EXPECT_EQ(shown->Text, *c.shown);
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), *c.shown), 1);
        }
        for (const formhand::Hint* hint : World().FindAll<formhand::Hint>()) {
            if (!c.shown || hint->Text != *c.shown) {
                EXPECT_EQ(std::count(drawn.begin(), drawn.end(), hint->Text), 0) << hint->Text;
            }
        }
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(HintTest, AHintWithoutItsTextOrWithAnUnknownFieldIsAnErrorNamingTheFileAndTheField) {
    const struct {
        const char* fields;
        const char* error; // after the file and the object's place in it
    } cases[] = {
        {R"({"Text": ""})", "Text: a hint shows a short text; it must not be empty"},
        {R"({"Txt": "Drag to run"})", "\"Hint\" has no field \"Txt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const engine::Json doc = {
            {"objects",
             {{{"prefab", "Hint"},
               {"name", "Bad"},
               {"overrides", {{{"component", "Hint"}, {"fields", engine::Json::parse(c.fields)}}}}}}}};
        engine::SceneLoader loader(World(), runtime->GetAssets());
        try {
            loader.LoadScene(doc, "hints.json", World().AddScene("Bad"));
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find("hints.json: objects[0]"), 0u) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
    }
    // Without any text the hint refuses itself when it is created, naming its object.
    const engine::Json bare = {{"objects", {{{"prefab", "Hint"}, {"name", "Bare"}}}}};
    engine::SceneLoader(World(), runtime->GetAssets()).LoadScene(bare, "bare.json", World().AddScene("Bare"));
    EXPECT_NE(Errors().find("Bare (SceneObject): Hint.Text is empty"), std::string::npos) << Errors();
}

} // namespace
