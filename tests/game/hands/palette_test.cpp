// One colour per form, from the form palette: the player's hand in each form, the opponent of each form and
// the pieces it breaks into, the form's button, its side and its outline.
#include <gtest/gtest.h>

#include "engine/render/palette.h"
#include "engine/ui/effects.h"
#include "engine/ui/graphic.h"
#include "game/hands/color_changer.h"
#include "tests/game/duels/duels_fixture.h"

namespace handstest {
namespace {

using duelstest::DuelsTest;
using engine::Color;
using formhand::HandStates;

float ColourDistance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class FormPaletteTest : public DuelsTest {
protected:
    const engine::Palette& Palette() { return *runtime->GetAssets().Load<engine::Palette>("FormPalette"); }
    // The palm and every finger segment of a hand.
    std::vector<Color> Skin(const engine::Component& hand) {
        std::vector<Color> out;
        for (const char* part : {"Model/Rig/Palm", "Model/Rig/Thumb", "Model/Rig/Index", "Model/Rig/Middle",
                                 "Model/Rig/Ring", "Model/Rig/Little"})
            for (const auto* r :
                 hand.GetTransform().Find(part)->Owner().GetComponentsInChildren<engine::MeshRenderer>(true))
                out.push_back(r->DrawnMaterial()->GetColor());
        return out;
    }
    void ExpectAll(const std::vector<Color>& colours, const Color& expected, const std::string& what) {
        ASSERT_FALSE(colours.empty()) << what;
        for (const Color& c : colours)
            EXPECT_EQ(c, expected) << what;
    }
};

struct FormCase {
    HandStates form;
    const char* key;      // its colour in the palette
    const char* opponent; // the opponent of that form in the arena
    const char* button;   // its button, or null (idle has none)
};

TEST_F(FormPaletteTest, HandsButtonsOutlinesAndDebrisTakeTheFormsColourFromThePalette) {
    const FormCase cases[] = {{HandStates::Idle, "idle", "idle", nullptr},
                              {HandStates::Rock, "rock", "rock", "Rock"},
                              {HandStates::Paper, "paper", "paper", "Paper"},
                              {HandStates::Scissors, "scissors", "scissors", "Scissors"}};
    // The player's hand starts idle, in the idle colour.
    ExpectAll(Skin(*player), Palette().Get("idle"), "the player's hand as loaded");
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.key);
        const Color colour = Palette().Get(c.key);
        for (const FormCase& other : cases) {
            if (other.key != c.key) {
                EXPECT_GT(ColourDistance(colour, Palette().Get(other.key)), 0.25f)
                    << "too close to " << other.key;
            }
        }
        player->HandFormation->ChangeHandState(c.form);
        runtime->Step();
        ExpectAll(Skin(*player), colour, "the player's hand");
        formhand::OpponentBehaviour& opponent = Opponent(c.opponent);
        ExpectAll(Skin(opponent), colour, "the opponent");
        std::vector<Color> pieces;
        for (const engine::SceneObject* piece : opponent.DestractableModel->GetTransform().Children())
            pieces.push_back(piece->GetComponent<engine::MeshRenderer>()->GetColor());
        ExpectAll(pieces, colour, "the opponent's pieces");
        if (!c.button)
            continue;
        engine::SceneObject& button = Object(c.button);
        EXPECT_EQ(button.GetComponent<engine::Image>()->GetColor(), colour) << "the button";
        const Color side = button.GetComponent<engine::Shadow>()->EffectColor();
        EXPECT_LT(side.r + side.g + side.b, colour.r + colour.g + colour.b) << "the button's side is darker";
        EXPECT_NEAR(side.r * colour.g, side.g * colour.r, 1e-4f) << "the button's side is its shade";
        EXPECT_NEAR(side.b * colour.g, side.g * colour.b, 1e-4f) << "the button's side is its shade";
        // The outline: a lighter shade of the same colour, the same fraction of the way to white in each
        // channel.
        engine::SceneObject& shownOutline = Object(std::string(c.button) + "Outline");
        shownOutline.SetActive(true); // as its button is chosen
        runtime->Step();
        const Color outline = shownOutline.GetComponent<engine::Image>()->GetColor();
        const float lighter = (outline.g - colour.g) / (1.0f - colour.g);
        EXPECT_GT(lighter, 0.0f);
        EXPECT_LT(lighter, 1.0f);
        EXPECT_NEAR(outline.r, colour.r + (1.0f - colour.r) * lighter, 1e-4f) << "the outline";
        EXPECT_NEAR(outline.b, colour.b + (1.0f - colour.b) * lighter, 1e-4f) << "the outline";
    }
}

TEST_F(FormPaletteTest, AColourThePaletteLacksIsAnErrorNamingIt) {
    engine::Palette palette;
    palette.Set("rock", Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(palette.Get("rock"), Color(0.5f, 0.5f, 0.5f));
    try {
        palette.Get("paper");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("\"paper\""), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace handstest
