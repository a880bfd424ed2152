#include "game/duels/player_win_interaction.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "framework/core/extensions/random_source.h"
#include "game/cameras/camera_controller.h"
#include "game/duels/duel_moves.h"
#include "game/flow/game_manager.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

namespace {

using engine::Step;
using engine::Vec3;
using TovrinTools::Core::Extensions::RandomSource;

using duel::kRise;
using duel::kTilt;
using duel::LocalHeight;
using duel::Model;
using duel::Tweens;

void FaceTheDebris(Player& player, const OpponentBehaviour& opponent) {
    player.GetTransform().LookAt(opponent.DestractableModel->GetTransform().Position(), engine::math::Up);
}

// Where the player's hand lands: in front of the opponent, which faces it since
// the line-up.
Vec3 InFrontOf(const OpponentBehaviour& opponent, float divisor) {
    const engine::Transform& t = opponent.GetTransform();
    return t.LocalPosition() + t.Forward() / divisor;
}

} // namespace

void PlayerWinInteraction::Interaction(Player& player, OpponentBehaviour& opponent) {
    PlayerWins(player, opponent);
}

void PlayerWinInteraction::PlayerWins(Player& player, OpponentBehaviour& opponent) {
    engine::StartSequence(kSequenceName, engine::Watch(player, opponent),
                          Wins(PlayerRef(player), OpponentRef(opponent)));
}

engine::Sequence PlayerWinInteraction::Wins(PlayerRef player, OpponentRef opponent) {
    co_await Step("rise");
    if (engine::BoxCollider* zone = opponent->DrawBoxCollider())
        zone->SetEnabled(false);
    opponent->HandFormation->AnimationHandler->DisableAnimator();
    FaceTheDebris(*player, *opponent);
    co_await Tweens().MoveY(Model(*player), LocalHeight(Model(*player)) + kRise, 0.25f);

    switch (player->HandFormation->HandState) {
    case HandStates::Rock:
    case HandStates::Scissors:
        co_await Step("close in");
        opponent->ArmTheBreakableModel();
        Tweens().LocalMove(player->Owner(), InFrontOf(*opponent, 1.0f), 0.1f);
        co_await engine::All(StrikeAndBreak(player, opponent), RockOrScissorsRecover(player, opponent));
        break;
    case HandStates::Paper: {
        co_await Step("close in");
        engine::SceneObject& model = Model(*player);
        opponent->ArmTheBreakableModel();
        Tweens().LocalMove(player->Owner(), InFrontOf(*opponent, 1.4f), 0.25f);
        Tweens().MoveY(model, LocalHeight(model) + kRise, 0.25f);
        Tweens().LocalRotate(model, kTilt, 0.25f);
        player->HandFormation->AnimationHandler->PaperGrab();
        co_await engine::All(PaperReleaseLater(player), Wrap(player, opponent));
        break;
    }
    case HandStates::Idle:
        break; // an idle hand never wins
    }
}

engine::Sequence PlayerWinInteraction::StrikeAndBreak(PlayerRef player, OpponentRef opponent) {
    co_await Tweens().LocalRotate(Model(*player), kTilt, 0.1f);
    co_await Step("attack");
    FaceTheDebris(*player, *opponent);
    CameraController::SetInteractionCamera();
    player->HandFormation->AnimationHandler->Attack();
    duel::PlayStrikeSound(*player);
    co_await engine::RealDelay{0.3f};
    co_await Step("bomb");
    const bool rock = player->HandFormation->HandState == HandStates::Rock;
    player->ExplodeBomb(rock ? RandomSource::Range(0.05f, 0.2f) : RandomSource::Range(0.02f, 0.1f), 0.2f);
    player->PlayAttackVFX();
    GameManager::Haptic(rock ? HapticKinds::LightImpact : HapticKinds::SoftImpact);
}

engine::Sequence PlayerWinInteraction::RockOrScissorsRecover(PlayerRef player, OpponentRef opponent) {
    co_await engine::RealDelay{1.0f};
    co_await Step("recover");
    engine::SceneObject& model = Model(*player);
    Tweens().LocalRotate(model, Vec3(0.0f), 0.1f);
    Tweens().MoveY(model, 0.0f, 0.25f);
    Finish(*player, *opponent);
}

engine::Sequence PlayerWinInteraction::PaperReleaseLater(PlayerRef player) {
    co_await engine::RealDelay{0.6f};
    co_await Step("release");
    player->HandFormation->AnimationHandler->PaperRelease();
}

engine::Sequence PlayerWinInteraction::Wrap(PlayerRef player, OpponentRef opponent) {
    co_await Tweens().Scale(player->Owner(), 1.25f, 0.1f);
    co_await Step("wrap");
    duel::PlayStrikeSound(*player);
    FaceTheDebris(*player, *opponent);
    CameraController::SetInteractionCamera();
    Tweens().MoveY(Model(*player), LocalHeight(Model(*player)) - kRise, 0.4f);
    player->PlayAttackVFX();
    co_await Tweens().Scale(opponent->Owner(), 0.4f, 0.2f);
    co_await Step("bomb");
    player->ExplodeBomb(RandomSource::Range(0.001f, 0.01f), 0.2f);
    GameManager::Haptic(HapticKinds::SoftImpact);
    co_await engine::RealDelay{0.2f};
    co_await Step("recover");
    Tweens().Scale(player->Owner(), 1.0f, 0.1f);
    Tweens().LocalRotate(Model(*player), Vec3(0.0f), 0.3f);
    Tweens().MoveY(Model(*player), 0.0f, 0.3f);
    Tweens().LocalMove(Model(*opponent), Vec3(0.0f), 0.25f);
    Finish(*player, *opponent);
}

void PlayerWinInteraction::Finish(Player& player, OpponentBehaviour& opponent) {
    CameraController::SetMainCameraOnceSeen();
    RemoveOpponentFromPlayerList(player, opponent);
    player.CurremtInteraction = InteractionTypes::None;
}

void PlayerWinInteraction::RemoveOpponentFromPlayerList(Player& player, OpponentBehaviour& opponent) {
    auto& list = player.KeyOpponents;
    const auto it = std::find_if(list.begin(), list.end(), [&](const engine::Handle<OpponentBehaviour>& h) {
        return h.Get() == &opponent;
    });
    if (it != list.end())
        list.erase(it);
    CheckOpponentsCount(player);
}

void PlayerWinInteraction::CheckOpponentsCount(Player& player) {
    if (player.KeyOpponents.empty())
        player.Win();
}

} // namespace formhand
