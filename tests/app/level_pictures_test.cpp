// The shipped levels as the player sees them, drawn offscreen (no display needed) at a quarter of the phone's
// size: each hand in its form's colour after a fresh load and after "Next level", the rope between its posts,
// the player's hand inside the play area after a knock-back, the end screens over the whole canvas.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/world.h"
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

// The shipped game, drawn offscreen, started at level scene `scene` (or at the stored progress).
class Game {
public:
    explicit Game(int scene = -1) : runtime(testsupport::PictureConfig("assets", data)) {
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
    // Steps until the level scene loaded `levelRuns`-th in this run has played a few frames.
    bool StepIntoLevel(size_t levelRuns, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames && formhand::GameManager::LevelRuns().size() < levelRuns; ++i)
            runtime.Step();
        if (formhand::GameManager::LevelRuns().size() < levelRuns)
            return false;
        runtime.RunFrames(3);
        return GetPlayer() != nullptr;
    }

    testsupport::TempDir data;
    engine::Runtime runtime;
};

// The main camera's view moved by `by`: what it would show of a hand that far from the player.
View Moved(View v, const Vec3& by) {
    v.view = v.view * glm::translate(engine::Mat4(1.0f), -by);
    v.eye += by;
    return v;
}

// The colour the form's button shows; transparent for the idle form, which has none.
Color ButtonColor(engine::World& world, HandStates form) {
    const char* name = form == HandStates::Rock ? "Rock" : form == HandStates::Paper ? "Paper" : "Scissors";
    engine::SceneObject* buttons = world.FindObject("FormButtons");
    const engine::Transform* button = buttons && form != HandStates::Idle ? buttons->GetTransform().Find(name) : nullptr;
    const auto* graphic = button ? button->Owner().GetComponent<engine::Graphic>() : nullptr;
    return graphic ? graphic->GetColor() : Color{0, 0, 0, 0};
}

// Every hand of the level (the player's, the opponents', the tutorial hands), each seen as the camera sees
// the player, is drawn in the colour of its form's button: painting its model in that colour changes
// nothing. An idle hand is drawn in none of the buttons' colours.
void ExpectHandsInFormColours(Game& game, const std::string& when) {
    SCOPED_TRACE(when);
    formhand::Player* player = game.GetPlayer();
    ASSERT_NE(player, nullptr);
    const Vec3 playerAt = player->GetTransform().Position();
    const View main = testsupport::MainView();
    int hands = 0;
    for (formhand::HandFormationHandler* form : game.World().FindAll<formhand::HandFormationHandler>()) {
        if (!form->ColorChanger)
            continue;
        const engine::SceneObject& hand = form->Owner();
        const engine::Transform* rig = form->ColorChanger->GetTransform().Find("Model/Rig");
        ASSERT_NE(rig, nullptr) << hand.Name();
        std::vector<const engine::SceneObject*> model;
        for (const engine::MeshRenderer* r : rig->Owner().GetComponentsInChildren<engine::MeshRenderer>())
            model.push_back(&r->Owner());
        const View view = Moved(main, hand.GetTransform().Position() - playerAt);
        const Picture shown(game.runtime, Through(view));
        const Picture without(game.runtime, Both(Through(view), testsupport::Leaving(hand)));
        const float area = shown.Differs(without);
        if (area < 0.002f)
            continue; // hidden by what stands in front of it
        ++hands;
        const std::string what = hand.Name() + " (" + formhand::HandStateName(form->HandState) + ")";
        if (form->HandState != HandStates::Idle) {
            const Picture painted(game.runtime, Both(Through(view),
                                                     testsupport::Painting(model, ButtonColor(game.World(), form->HandState))));
            EXPECT_LT(shown.Differs(painted), 0.05f * area) << what << " is not drawn in its button's colour";
            continue;
        }
        for (HandStates other : {HandStates::Rock, HandStates::Paper, HandStates::Scissors}) {
            const Picture painted(
                game.runtime, Both(Through(view), testsupport::Painting(model, ButtonColor(game.World(), other))));
            EXPECT_GT(shown.Differs(painted), 0.3f * area)
                << what << " is drawn in the colour of " << formhand::HandStateName(other);
        }
    }
    EXPECT_GT(hands, 1) << "the player and at least one other hand";
}

TEST(LevelPictures, EveryHandIsDrawnInItsFormsColourAfterAFreshLoadAndAfterNextLevel) {
    // GTEST_SKIP() << "waits for one colour per form, and for the right colour after Next level";
    for (int scene = 0; scene < kLevelScenes; ++scene) {
        Game fresh(scene);
        ASSERT_TRUE(fresh.StepIntoLevel(1));
        ExpectHandsInFormColours(fresh, "Lvl_" + std::to_string(scene) + " loaded at once");
    }
    // The bot wins each level and presses "Next level".
    Game played(0);
    played.runtime.AddSubsystem(std::make_unique<app::Autoplay>(played.runtime, app::AutoplayMode::Win, kLevelScenes));
    for (int scene = 1; scene < kLevelScenes; ++scene) {
        ASSERT_TRUE(played.StepIntoLevel(static_cast<size_t>(scene) + 1)) << scene;
        ExpectHandsInFormColours(played, "Lvl_" + std::to_string(scene) + " after Next level");
    }
}

// The first rope of the game seen from in front: drawing it changes the picture from post to post.
TEST(LevelPictures, TheRopeIsDrawnBetweenItsPosts) {
    // GTEST_SKIP() << "waits for the rope to be drawn";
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
    const View view = testsupport::LookingAt(middle + Vec3(0.0f, 1.5f, -7.0f), middle);
    const Picture shown(game.runtime, Through(view));
    const Picture without(game.runtime, Both(Through(view), testsupport::Leaving(rope->Owner())));
    const CanvasRect drawn = shown.Difference(without);
    const float leftX = testsupport::ToCanvas(view, left->Position()).x;
    const float rightX = testsupport::ToCanvas(view, right->Position()).x;
    const float gap = std::abs(rightX - leftX);
    ASSERT_GT(gap, 200.0f) << "the posts are well apart in the picture";
    EXPECT_LT(drawn.Width(), gap * 1.1f) << "the rope reaches no further than its posts";
    EXPECT_GT(drawn.Width(), gap * 0.8f) << "the rope spans the gap between its posts";
    EXPECT_NEAR(drawn.Center().x, (leftX + rightX) * 0.5f, gap * 0.1f);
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
    // GTEST_SKIP() << "waits for the camera to keep the hand on screen";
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
        const Picture without(game.runtime, testsupport::Leaving(hand));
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
