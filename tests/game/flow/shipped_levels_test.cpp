// Every level of the game's own build, as a player reaches it: started on its own, and through "Next level"
// from the level before while the freeze of that level's winning duel still holds. Each opponent hand and
// each tutorial hand is drawn in its form's colour and stands in its form's pose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/standard/standard_runtime.h"
#include "game/duels/interaction_handler.h"
#include "game/duels/tutorial_trigger.h"
#include "game/flow/game_manager.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/opponent_behaviour.h"
#include "tests/support/runtime_fixture.h"

namespace {

using formhand::GameManager;
using formhand::HandFormationHandler;
using formhand::HandStates;

// The game started at level scene `scene`, its level loaded and a few frames played.
class Game {
public:
    explicit Game(int scene) {
        engine::StaticState::ResetAll();
        GameManager::PlayFromScene(scene);
        runtime = std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor("assets", _data));
        EXPECT_TRUE(runtime->LoadMainScene());
        Settle();
    }
    // The win screen's button, pressed while the duel that won the level still holds the hand.
    void NextLevelDuringTheWinningFreeze() {
        formhand::InteractionHandler::ChangeInteractionState(true);
        GameManager::UnloadLevel();
        GameManager::LoadLevel(true);
        Settle();
    }
    void Settle() { runtime->RunFrames(4); }
    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Texts(engine::LogLevel::Error))
            out += line + "\n";
        return out;
    }

    engine::LogCapture log;
    testsupport::TempDir _data;
    std::unique_ptr<engine::Runtime> runtime;
};

// The hand's skin: the palm and every finger segment of its rig (the sleeve and cuff keep their own colour).
std::vector<const engine::MeshRenderer*> Skin(const HandFormationHandler& hand) {
    std::vector<const engine::MeshRenderer*> out;
    const engine::Transform& t = hand.GetTransform();
    for (const char* part : {"Model/Rig/Palm", "Model/Rig/Thumb", "Model/Rig/Index", "Model/Rig/Middle",
                             "Model/Rig/Ring", "Model/Rig/Little"})
        if (const engine::Transform* bone = t.Find(part))
            for (const engine::MeshRenderer* r :
                 bone->Owner().GetComponentsInChildren<engine::MeshRenderer>(true))
                out.push_back(r);
    return out;
}

// Every opponent and tutorial hand of the loaded level shows its form: colour and pose.
void ExpectHandsShowTheirForms(Game& game, const std::string& how) {
    SCOPED_TRACE("Lvl_" + std::to_string(GameManager::CurrentLevelId) + " " + how);
    ASSERT_EQ(game.Errors(), "");
    std::vector<const HandFormationHandler*> hands;
    for (const auto* o : engine::World::Current().FindAll<formhand::OpponentBehaviour>())
        hands.push_back(o->HandFormation.Get());
    for (const auto* t : engine::World::Current().FindAll<formhand::HandTuto>())
        hands.push_back(t->HandFormation.Get());
    ASSERT_FALSE(hands.empty());
    for (const HandFormationHandler* hand : hands) {
        const HandStates form = hand->HandState;
        const std::string name = hand->Owner().Name() + " (" + formhand::HandStateName(form) + ")";
        EXPECT_EQ(hand->AnimationHandler->GetAnimator()->CurrentState(0), formhand::HandStateName(form))
            << name;
        const engine::Color colour = hand->ColorChanger->FormColor(form);
        const auto skin = Skin(*hand);
        ASSERT_GE(skin.size(), 15u) << name;
        for (const engine::MeshRenderer* r : skin)
            EXPECT_EQ(r->DrawnMaterial()->GetColor(), colour) << name << ": " << r->Owner().Name();
    }
}

int LevelScenes() {
    engine::StaticState::ResetAll();
    testsupport::TempDir data;
    engine::StandardRuntime runtime(testsupport::ConfigFor("assets", data));
    runtime.GetScenes().ReadBuildList();
    return runtime.GetScenes().SceneCountInBuild() - 1;
}

TEST(ShippedLevels, EveryHandShowsItsFormStartedAloneAndReachedThroughNextLevel) {
    const int levels = LevelScenes();
    ASSERT_GT(levels, 1);
    // Started on its own, each level.
    for (int scene = 0; scene < levels; ++scene) {
        Game game(scene);
        ExpectHandsShowTheirForms(game, "started alone");
    }
    // Reached through "Next level" from the one before, the whole campaign in one run.
    Game game(0);
    for (int scene = 1; scene < levels; ++scene) {
        game.NextLevelDuringTheWinningFreeze();
        ASSERT_EQ(GameManager::CurrentLevelId, scene);
        ExpectHandsShowTheirForms(game, "through Next level");
    }
}

} // namespace
