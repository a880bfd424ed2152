// The shipped levels as the player sees them, drawn offscreen (no display needed) at a quarter of the phone's
// size: each hand in its form's colour after a fresh load and after "Next level", the rope between its posts,
// the player's hand inside the play area after a knock-back, the end screens over the whole canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "game/duels/interaction_handler.h"
#include "game/flow/game_manager.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/player.h"
#include "game/obstacles/rope_wall.h"
#include "tests/support/picture.h"

namespace {

using engine::CanvasRect;
using engine::Color;
using engine::Vec2;
using engine::Vec3;
using formhand::HandStates;
using testsupport::Both;
using testsupport::Picture;
using testsupport::Through;
using testsupport::View;

constexpr int kLevelScenes = 12;
// A hand seen close up fills much of the picture: a small one shows it well.
constexpr int kCloseUpWidth = 108;
constexpr int kCloseUpHeight = 192;

// Process-wide values as at the start of the program, for each game a case plays.
struct FreshProcess {
    FreshProcess() { engine::StaticState::ResetAll(); }
};

// The shipped game, drawn offscreen, started at level scene `scene` (or at the stored progress).
class Game : FreshProcess {
public:
    explicit Game(int scene, int width = testsupport::kPictureWidth, int height = testsupport::kPictureHeight)
        : runtime(testsupport::PictureConfig("assets", data, width, height)) {
        TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(runtime);
        EXPECT_TRUE(runtime.LoadMainScene());
        if (scene >= 0)
            formhand::GameManager::PlayFromScene(scene);
    }
    engine::World& World() { return runtime.GetWorld(); }
    formhand::Player* GetPlayer() {
        const auto tagged = World().FindObjectsWithTag("Player");
        return tagged.empty() ? nullptr : tagged.front()->GetComponent<formhand::Player>();
    }
    // Steps until the `levelRuns`-th level load of this game has its player's hand and has played a few
    // frames.
    bool StepIntoLevel(size_t levelRuns, int maxFrames = 20000) {
        auto loaded = [&] {
            const auto& runs = formhand::GameManager::LevelRuns();
            const formhand::Player* player = runs.size() >= levelRuns ? GetPlayer() : nullptr;
            return player && player->Owner().SceneName() ==
                                 formhand::GameManager::LevelSceneName(runs[levelRuns - 1].scene);
        };
        for (int i = 0; i < maxFrames && !loaded(); ++i)
            runtime.Step();
        runtime.RunFrames(3);
        return loaded();
    }

    testsupport::TempDir data;
    engine::StandardRuntime runtime;
};

// The parts of a hand's rig that show its form's colour: the palm and each segment of each finger.
std::vector<const engine::SceneObject*> FormColouredParts(const engine::SceneObject& hand) {
    std::vector<const engine::SceneObject*> parts;
    const engine::Transform* rig = hand.GetTransform().Find("Model/Rig");
    if (!rig)
        return parts;
    if (const engine::Transform* palm = rig->Find("Palm"))
        parts.push_back(&palm->Owner());
    for (const char* finger : {"Thumb", "Index", "Middle", "Ring", "Little"})
        for (const char* segment : {"Mesh", "Mid/Mesh", "Mid/Tip/Mesh", "Tip/Mesh"})
            if (const engine::Transform* t = rig->Find(std::string(finger) + "/" + segment))
                parts.push_back(&t->Owner());
    return parts;
}

// The colour the form's button shows; transparent for the idle form, which has none.
Color ButtonColor(engine::World& world, HandStates form) {
    const char* name = form == HandStates::Rock ? "Rock" : form == HandStates::Paper ? "Paper" : "Scissors";
    engine::SceneObject* buttons = world.FindObject("FormButtons");
    const engine::Transform* button =
        buttons && form != HandStates::Idle ? buttons->GetTransform().Find(name) : nullptr;
    const auto* graphic = button ? button->Owner().GetComponent<engine::Graphic>() : nullptr;
    return graphic ? graphic->GetColor() : Color{0, 0, 0, 0};
}

// Every hand of the level (the player's, the opponents', the tutorial hands), each seen close up the way the
// camera looks, is drawn in the colour of its form's button: painting its model in that colour changes
// nothing. An idle hand is drawn in none of the buttons' colours.
void ExpectHandsInFormColours(Game& game, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_NE(game.GetPlayer(), nullptr);
    const Vec3 lineOfSight = glm::normalize(Vec3(glm::inverse(testsupport::MainView().view)[2]));
    int hands = 0;
    for (formhand::HandFormationHandler* form : game.World().FindAll<formhand::HandFormationHandler>()) {
        if (!form->ColorChanger)
            continue;
        const engine::SceneObject& hand = form->ColorChanger->Owner();
        const std::vector<const engine::SceneObject*> model = FormColouredParts(hand);
        ASSERT_EQ(model.size(), 15u) << hand.Name();
        // Seen from 6 units away along the camera's line of sight.
        const Vec3 at = hand.GetTransform().Position() + Vec3(0.0f, 0.5f, 0.0f);
        const View view = testsupport::LookingAt(at - lineOfSight * 6.0f, at);
        const Picture shown(game.runtime, Through(view));
        const Picture without(game.runtime, Both(Through(view), testsupport::Leaving(model)));
        const float area = shown.Differs(without);
        if (area < 0.002f)
            continue; // hidden by what stands in front of it
        ++hands;
        const std::string what =
            hand.Name() + " (" + formhand::HandStateName(form->HandState) + ") of " + hand.SceneName();
        if (form->HandState != HandStates::Idle) {
            const Picture painted(
                game.runtime, Both(Through(view),
                                   testsupport::Painting(model, ButtonColor(game.World(), form->HandState))));
            EXPECT_LT(shown.Differs(painted), 0.05f * area) << what << " is not drawn in its button's colour";
            continue;
        }
        for (HandStates other : {HandStates::Rock, HandStates::Paper, HandStates::Scissors}) {
            const Picture painted(
                game.runtime,
                Both(Through(view), testsupport::Painting(model, ButtonColor(game.World(), other))));
            EXPECT_GT(shown.Differs(painted), 0.3f * area)
                << what << " is drawn in the colour of " << formhand::HandStateName(other);
        }
    }
    EXPECT_GT(hands, 1) << "the player and at least one other hand";
}

TEST(LevelPictures, EveryHandIsDrawnInItsFormsColourAfterAFreshLoadAndAfterNextLevel) {
    for (int scene = 0; scene < kLevelScenes; ++scene) {
        Game fresh(scene, kCloseUpWidth, kCloseUpHeight);
        ASSERT_TRUE(fresh.StepIntoLevel(1));
        ExpectHandsInFormColours(fresh, "Lvl_" + std::to_string(scene) + " loaded at once");
    }
    // The bot wins each level and presses "Next level".
    Game played(0, kCloseUpWidth, kCloseUpHeight);
    played.runtime.AddSubsystem(
        std::make_unique<app::Autoplay>(played.runtime, app::AutoplayMode::Win, kLevelScenes));
    for (int scene = 1; scene < kLevelScenes; ++scene) {
        ASSERT_TRUE(played.StepIntoLevel(static_cast<size_t>(scene) + 1)) << scene;
        ExpectHandsInFormColours(played, "Lvl_" + std::to_string(scene) + " after Next level");
    }
}

// The first rope of the game seen from in front: drawing it changes the picture from post to post.
TEST(LevelPictures, TheRopeIsDrawnBetweenItsPosts) {
    Game game(3);
    ASSERT_TRUE(game.StepIntoLevel(1));
    const auto ropes = game.World().FindAll<formhand::RopeWall>();
    ASSERT_FALSE(ropes.empty());
    const engine::SceneObject& wall = ropes.front()->Owner();
    const engine::Transform* left = wall.GetTransform().Find("LeftPost");
    const engine::Transform* right = wall.GetTransform().Find("RightPost");
    const engine::Transform* rope = wall.GetTransform().Find("Rope");
    ASSERT_TRUE(left && right && rope);
    const Vec3 middle = (left->Position() + right->Position()) * 0.5f + Vec3(0.0f, 0.8f, 0.0f);
    const View view = testsupport::LookingAt(middle + Vec3(0.0f, 2.0f, -12.0f), middle);
    const Picture shown(game.runtime, Through(view));
    const Picture without(game.runtime, Both(Through(view), testsupport::Leaving({&rope->Owner()})));
    const CanvasRect drawn = shown.Difference(without);
    // The posts on the canvas, the one further left first (the level may turn the wall round).
    CanvasRect first = testsupport::CanvasBounds(view, left->Owner());
    CanvasRect second = testsupport::CanvasBounds(view, right->Owner());
    if (first.min.x > second.min.x)
        std::swap(first, second);
    ASSERT_GT(second.min.x - first.max.x, 200.0f) << "the posts stand well apart in the picture";
    EXPECT_GE(drawn.min.x, first.min.x) << "the rope reaches no further than its posts";
    EXPECT_LE(drawn.max.x, second.max.x);
    EXPECT_LE(drawn.min.x, first.max.x) << "the rope spans the gap between its posts";
    EXPECT_GE(drawn.max.x, second.min.x);
}

// The flat ground of the largest level lies under everything it could shadow: it casts no shadow, so that it
// does not fill the whole shadow map each frame for nothing.
TEST(LevelPictures, NothingFlatOnTheGroundCastsAShadow) {
    Game game(11);
    ASSERT_TRUE(game.StepIntoLevel(1));
    int flat = 0;
    for (const engine::MeshRenderer* r : game.World().FindAll<engine::MeshRenderer>()) {
        if (r->Kind() != engine::MeshKind::Plane || r->Owner().GetTransform().Position().y > 0.05f)
            continue;
        ++flat;
        EXPECT_FALSE(r->CastShadows()) << r->Owner().Name();
    }
    EXPECT_GE(flat, 2) << "the track and the meadow around it";
}

// The play area: below the level label, above the form buttons, inside the canvas's sides.
CanvasRect PlayArea(engine::World& world) {
    float top = engine::kCanvasHeight, bottom = 0.0f;
    if (formhand::GameManager::LevelText)
        top = engine::ui::WorldRect(formhand::GameManager::LevelText->Owner()).min.y;
    if (engine::SceneObject* buttons = world.FindObject("FormButtons"))
        for (const char* name : {"Rock", "Paper", "Scissors"})
            if (const engine::Transform* b = buttons->GetTransform().Find(name))
                bottom = std::max(bottom, engine::ui::WorldRect(b->Owner()).max.y);
    return {{0.0f, bottom}, {engine::kCanvasWidth, top}};
}

// Knocked back on the way to Lvl_1's boss, the hand stays drawn inside the play area while it flies and
// lands.
TEST(LevelPictures, ThePlayersHandIsDrawnInsideThePlayAreaAfterAKnockBack) {
    Game game(1);
    ASSERT_TRUE(game.StepIntoLevel(1));
    game.runtime.RunSeconds(1.0);
    formhand::Player* player = game.GetPlayer();
    const CanvasRect area = PlayArea(game.World());
    ASSERT_GT(area.Height(), 800.0f);
    formhand::InteractionHandler::PushPlayerBack(*player);
    for (int sample = 0; sample < 8; ++sample) {
        game.runtime.RunFrames(8);
        SCOPED_TRACE("frame " + std::to_string(game.runtime.GetTime().frameCount));
        const engine::SceneObject& hand = player->Owner();
        const Picture shown(game.runtime, testsupport::WithoutShadows(hand));
        const Picture without(game.runtime, testsupport::Leaving({&hand}));
        const CanvasRect drawn = shown.Difference(without);
        ASSERT_GT(drawn.Width(), 0.0f) << "the hand is drawn";
        EXPECT_GE(drawn.min.x, area.min.x);
        EXPECT_LE(drawn.max.x, area.max.x);
        EXPECT_GE(drawn.min.y, area.min.y) << "above the form buttons";
        EXPECT_LE(drawn.max.y, area.max.y) << "below the level label";
    }
}

// Each end screen darkens the whole canvas and shows its button whole, in the button's colour, on top.
TEST(LevelPictures, TheWinAndLoseScreensCoverTheCanvasWithTheirButton) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win screen" : "lose screen");
        Game game(1);
        ASSERT_TRUE(game.StepIntoLevel(1));
        game.runtime.RunSeconds(0.5);
        formhand::Player* player = game.GetPlayer();
        win ? player->Win() : player->Lose();
        game.runtime.RunSeconds(0.5);
        engine::SceneObject* screen = (win ? player->WinScreen() : player->LoseScreen()).Get();
        ASSERT_TRUE(screen && screen->ActiveInHierarchy());
        engine::SceneObject& buttonObject = screen->GetTransform().ChildObject(0);
        const CanvasRect button = engine::ui::WorldRect(buttonObject);
        const Color buttonColor = buttonObject.GetComponent<engine::Graphic>()->GetColor();
        const Picture shown(game.runtime);
        screen->SetActive(false);
        const Picture beneath(game.runtime);
        screen->SetActive(true);
        EXPECT_GT(shown.Fraction(button, buttonColor, 0.03f), 0.6f) << "the button in its colour";
        // Below and above the button the screen darkens every row, from side to side.
        const CanvasRect below{{0.0f, 0.0f}, {engine::kCanvasWidth, button.min.y - 10.0f}};
        const CanvasRect above{{0.0f, button.max.y + 10.0f}, {engine::kCanvasWidth, engine::kCanvasHeight}};
        EXPECT_GT(shown.Differs(beneath, below, 0.05f), 0.97f);
        EXPECT_GT(shown.Differs(beneath, above, 0.05f), 0.9f) << "all but the title";
    }
}

} // namespace
