#include "game/duels/opponent_win_interaction.h"

#include "engine/fx/screen_effects.h"
#include "engine/tween/tween.h"
#include "game/duels/duel_moves.h"
#include "game/flow/game_manager.h"
#include "game/hands/color_changer.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

namespace {

using engine::Step;
using engine::Vec3;

using duel::kRise;
using duel::kTilt;
using duel::LocalHeight;
using duel::Model;
using duel::Tweens;

HandAnimationHandler& Animation(const AbstractHand& hand) {
    return *hand.HandFormation->AnimationHandler;
}

// The opponent's attack on the player's hand: the hop stops, the opponent
// strikes, the player is hit.
void Strike(Player& player, OpponentBehaviour& opponent) {
    Animation(player).ChangeStateToHoping(false);
    Animation(opponent).Attack();
    duel::PlayStrikeSound(opponent);
    Animation(player).TakeDamage();
}

} // namespace

void OpponentWinInteraction::Interaction(Player& player, OpponentBehaviour& opponent) {
    OpponentWins(player, opponent);
}

void OpponentWinInteraction::OpponentWins(Player& player, OpponentBehaviour& opponent) {
    Record record{PlayerRef(player), OpponentRef(opponent), player.GetTransform().Rotation(),
                  opponent.GetTransform().Position()};
    engine::StartSequence(kSequenceName, engine::Watch(player, opponent), Wins(record));
}

engine::Sequence OpponentWinInteraction::Wins(Record record) {
    // After each wait the hands are read again from the record: the sequence only
    // resumes while both exist.
    const PlayerRef& player = record.player;
    const OpponentRef& opponent = record.opponent;
    co_await Step("rise");
    opponent->HandleDrawBoxCollider(false);
    co_await Tweens().MoveY(Model(*opponent), LocalHeight(Model(*opponent)) + kRise, 0.25f);

    const auto moveOpponentBy = [&](const Vec3& offset, float seconds) {
        const engine::Transform& hand = opponent->GetTransform();
        Tweens().LocalMove(opponent->Owner(), hand.LocalPosition() + offset, seconds);
    };
    switch (opponent->HandFormation->HandState) {
    case HandStates::Rock:
        co_await Step("draw back");
        moveOpponentBy(-0.5f * opponent->GetTransform().Forward(), 0.1f);
        co_await Tweens().LocalRotate(Model(*opponent), kTilt, 0.25f);
        co_await Step("punch");
        Strike(*player, *opponent);
        co_await engine::All(HitAfter(record, 0.25f), ReturnAfter(record, 0.5f));
        break;
    case HandStates::Scissors:
        co_await Step("draw back");
        moveOpponentBy(-opponent->GetTransform().Forward() / 1.5f, 0.1f);
        co_await Tweens().LocalRotate(Model(*opponent), kTilt, 0.25f);
        co_await Step("lunge");
        moveOpponentBy(opponent->GetTransform().Forward() / 1.2f, 0.1f);
        Strike(*player, *opponent);
        co_await engine::All(HitAfter(record, 0.1f), ReturnAfter(record, 0.5f));
        break;
    case HandStates::Paper: {
        co_await Step("grab");
        Animation(*player).ChangeStateToHoping(false);
        Animation(*opponent).PaperGrab();
        duel::PlayStrikeSound(*opponent);
        Animation(*player).TakeDamage();
        GameManager::Haptic(HapticKinds::Failure);
        FlashTheHit();
        const engine::Transform& target = player->GetTransform();
        engine::SceneObject& model = Model(*opponent);
        Tweens().LocalMove(opponent->Owner(), target.LocalPosition() + target.Forward() / 1.4f, 0.25f);
        Tweens().MoveY(model, LocalHeight(model) + kRise, 0.25f);
        Tweens().LocalRotate(model, kTilt, 0.25f);
        co_await Tweens().Scale(opponent->Owner(), 1.25f, 0.1f);
        co_await Step("wrap");
        Tweens().MoveY(Model(*opponent), LocalHeight(Model(*opponent)) - 0.3f, 0.25f);
        co_await Tweens().Scale(player->Owner(), 0.5f, 0.3f);
        co_await Step("release");
        Animation(*opponent).PaperRelease();
        Tweens().Move(opponent->Owner(), record.startOpponentPosition, 0.25f);
        PutThePlayerBack(record);
        RefreshOpponentAfterWinInterraction(*opponent);
        break;
    }
    case HandStates::Idle:
        break; // an idle opponent never wins
    }
}

// The player's hand is hit: a red flash and a shake of the view, where screen effects are on.
void OpponentWinInteraction::FlashTheHit() {
    engine::ScreenEffects::Hit(engine::Color(1.0f, 0.25f, 0.2f, 0.35f), 0.15f);
}

engine::Sequence OpponentWinInteraction::HitAfter(Record record, float seconds) {
    co_await engine::RealDelay{seconds};
    co_await Step("hit");
    Hit(record);
}

engine::Sequence OpponentWinInteraction::ReturnAfter(Record record, float seconds) {
    co_await engine::RealDelay{seconds};
    co_await Step("return");
    Return(record);
}

void OpponentWinInteraction::Hit(const Record& record) {
    GameManager::Haptic(HapticKinds::Failure);
    FlashTheHit();
    PutThePlayerBack(record);
}

void OpponentWinInteraction::Return(const Record& record) {
    OpponentBehaviour& opponent = *record.opponent;
    Tweens().Move(opponent.Owner(), record.startOpponentPosition, 0.25f);
    RefreshOpponentAfterWinInterraction(opponent);
}

void OpponentWinInteraction::PutThePlayerBack(const Record& record) {
    Player& player = *record.player;
    Model(player).GetTransform().SetLocalPosition(Vec3(0.0f));
    player.GetTransform().SetRotation(record.startPlayerRotation);
    RefreshPlayerAfterLoseInteraction(player, record.opponent->GetTransform());
}

void OpponentWinInteraction::RefreshPlayerAfterLoseInteraction(Player& player,
                                                               engine::Transform& pushingObject) {
    (void)pushingObject; // the knock-back follows the player's own facing
    if (ColorChanger* colors = player.HandFormation->ColorChanger.Get())
        colors->ColoringWhileDamageTaking(1.5f);
    player.TakeADamage();
    const engine::Handle<engine::SceneObject> model(Model(player));
    Tweens().Scale(player.Owner(), 1.0f, 0.5f).OnComplete([model] {
        engine::SceneObject* o = model.Get();
        if (!o)
            return;
        engine::Transform& t = o->GetTransform();
        t.SetLocalEulerAngles(Vec3(0.0f));
        if (t.ChildCount() > 0)
            t.Child(0).SetLocalEulerAngles(Vec3(0.0f));
    });
    InteractionHandler::PushPlayerBack(player);
    player.CurremtInteraction = InteractionTypes::None;
}

void OpponentWinInteraction::RefreshOpponentAfterWinInterraction(OpponentBehaviour& opponent) {
    engine::SceneObject& model = Model(opponent);
    Tweens().Scale(opponent.Owner(), 1.0f, 0.2f);
    Tweens().LocalRotate(model, Vec3(0.0f), 0.1f);
    Tweens().LocalMove(model, Vec3(0.0f), 0.1f);
    Tweens().MoveY(opponent.Owner(), 0.0f, 0.25f);
    opponent.HandleDrawBoxCollider(true);
}

} // namespace formhand
