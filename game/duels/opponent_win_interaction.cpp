#include "game/duels/opponent_win_interaction.h"

#include "engine/fx/screen_effects.h"
#include "game/duels/interaction_handler.h"
#include "game/flow/game_manager.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_moves.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

namespace {

using engine::Step;
using engine::Vec3;
using namespace moves;

constexpr float kRiseSeconds = 0.25f;
// The rock draws back half a unit, the scissors 1/1.5 of a unit, and lunge 1/1.2 of a unit at the strike.
constexpr float kRockDrawBack = 0.5f;
constexpr float kScissorsDrawBackDivisor = 1.5f;
constexpr float kLungeDivisor = 1.2f;
constexpr float kDrawBackSeconds = 0.1f;
constexpr float kTiltSeconds = 0.25f;
// The rock's hit lands 0.25 s after its punch, the scissors' 0.1 s after their lunge; both return 0.5 s
// after it.
constexpr float kRockHitAfter = 0.25f;
constexpr float kScissorsHitAfter = 0.1f;
constexpr float kReturnAfter = 0.5f;
// The paper lands 1/1.4 of a unit in front of the player, swells to 1.25, sinks 0.3 over the player's hand,
// which shrinks to 0.5.
constexpr float kWrapDivisor = 1.4f;
constexpr float kWrapCloseInSeconds = 0.25f;
constexpr float kSwell = 1.25f;
constexpr float kSwellSeconds = 0.1f;
constexpr float kSink = 0.3f;
constexpr float kSinkSeconds = 0.25f;
constexpr float kPlayerWrapped = 0.5f;
constexpr float kShrinkSeconds = 0.3f;
constexpr float kReturnSeconds = 0.25f;
// The damage: the tint for 1.5 s, the player's hand back to size over 0.5 s.
constexpr float kDamageTintSeconds = 1.5f;
constexpr float kRegrowSeconds = 0.5f;
// Back to rest: size over 0.2 s, pose and model place over 0.1 s, height 0 with the 0.25 s return.
constexpr float kRestScaleSeconds = 0.2f;
constexpr float kRestPoseSeconds = 0.1f;

// The opponent's attack on the player's hand: the hop stops, the opponent
// strikes, the player is hit.
void Strike(Player& player, OpponentBehaviour& opponent) {
    Animation(player).ChangeStateToHoping(false);
    Animation(opponent).Attack();
    PlayStrikeSound(opponent);
    Animation(player).TakeDamage();
}

} // namespace

void OpponentWinInteraction::Interaction(Player& player, OpponentBehaviour& opponent) {
    OpponentWins(player, opponent);
}

void OpponentWinInteraction::OpponentWins(Player& player, OpponentBehaviour& opponent) {
    Record record{PlayerRef(player), OpponentRef(opponent), player.GetTransform().Rotation(),
                  opponent.GetTransform().Position()};
    engine::StartSequence(kSequenceName, WatchHands(player, opponent), Wins(record));
}

engine::Sequence OpponentWinInteraction::Wins(Record record) {
    // After each wait the hands are read again from the record: the sequence only
    // resumes while both exist.
    const PlayerRef& player = record.player;
    const OpponentRef& opponent = record.opponent;
    co_await Step("1: rise");
    opponent->HandleDrawBoxCollider(false);
    co_await Tweens().MoveY(ModelRoot(*opponent), LocalHeight(ModelRoot(*opponent)) + kRise, kRiseSeconds);

    const auto moveOpponentBy = [&](const Vec3& offset, float seconds) {
        const engine::Transform& hand = opponent->GetTransform();
        Tweens().LocalMove(opponent->Owner(), hand.LocalPosition() + offset, seconds);
    };
    switch (opponent->HandFormation->HandState) {
    case HandStates::Rock:
        co_await Step("2: draw back");
        moveOpponentBy(-kRockDrawBack * opponent->GetTransform().Forward(), kDrawBackSeconds);
        co_await Tweens().LocalRotate(ModelRoot(*opponent), kTilt, kTiltSeconds);
        co_await Step("3: punch");
        Strike(*player, *opponent);
        co_await engine::All(HitAfter(record, kRockHitAfter), ReturnAfter(record, kReturnAfter));
        break;
    case HandStates::Scissors:
        co_await Step("2: draw back");
        moveOpponentBy(-opponent->GetTransform().Forward() / kScissorsDrawBackDivisor, kDrawBackSeconds);
        co_await Tweens().LocalRotate(ModelRoot(*opponent), kTilt, kTiltSeconds);
        co_await Step("3: lunge");
        moveOpponentBy(opponent->GetTransform().Forward() / kLungeDivisor, kDrawBackSeconds);
        Strike(*player, *opponent);
        co_await engine::All(HitAfter(record, kScissorsHitAfter), ReturnAfter(record, kReturnAfter));
        break;
    case HandStates::Paper: {
        co_await Step("2: grab");
        Animation(*player).ChangeStateToHoping(false);
        Animation(*opponent).PaperGrab();
        PlayStrikeSound(*opponent);
        Animation(*player).TakeDamage();
        GameManager::Haptic(HapticKinds::Failure);
        FlashTheHit();
        const engine::Transform& target = player->GetTransform();
        engine::SceneObject& model = ModelRoot(*opponent);
        Tweens().LocalMove(opponent->Owner(), target.LocalPosition() + target.Forward() / kWrapDivisor,
                           kWrapCloseInSeconds);
        Tweens().MoveY(model, LocalHeight(model) + kRise, kWrapCloseInSeconds);
        Tweens().LocalRotate(model, kTilt, kWrapCloseInSeconds);
        co_await Tweens().Scale(opponent->Owner(), kSwell, kSwellSeconds);
        co_await Step("3: wrap");
        Tweens().MoveY(ModelRoot(*opponent), LocalHeight(ModelRoot(*opponent)) - kSink, kSinkSeconds);
        co_await Tweens().Scale(player->Owner(), kPlayerWrapped, kShrinkSeconds);
        co_await Step("4: release");
        Animation(*opponent).PaperRelease();
        Tweens().Move(opponent->Owner(), record.startOpponentPosition, kReturnSeconds);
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
    Tweens().Move(opponent.Owner(), record.startOpponentPosition, kReturnSeconds);
    RefreshOpponentAfterWinInterraction(opponent);
}

void OpponentWinInteraction::PutThePlayerBack(const Record& record) {
    Player& player = *record.player;
    ModelRoot(player).GetTransform().SetLocalPosition(Vec3(0.0f));
    player.GetTransform().SetRotation(record.startPlayerRotation);
    RefreshPlayerAfterLoseInteraction(player, record.opponent->GetTransform());
}

void OpponentWinInteraction::RefreshPlayerAfterLoseInteraction(Player& player,
                                                               engine::Transform& pushingObject) {
    (void)pushingObject; // the knock-back follows the player's own facing
    if (ColorChanger* colors = player.HandFormation->ColorChanger.Get())
        colors->ColoringWhileDamageTaking(kDamageTintSeconds);
    player.TakeADamage();
    const engine::Handle<engine::SceneObject> model(ModelRoot(player));
    Tweens().Scale(player.Owner(), 1.0f, kRegrowSeconds).OnComplete([model] {
        engine::SceneObject* o = model.Get();
        if (!o)
            return;
        engine::Transform& t = o->GetTransform();
        t.SetLocalEulerAngles(kUpright);
        if (t.ChildCount() > 0)
            t.Child(0).SetLocalEulerAngles(kUpright);
    });
    InteractionHandler::PushPlayerBack(player);
    player.CurremtInteraction = InteractionTypes::None;
}

void OpponentWinInteraction::RefreshOpponentAfterWinInterraction(OpponentBehaviour& opponent) {
    engine::SceneObject& model = ModelRoot(opponent);
    Tweens().Scale(opponent.Owner(), 1.0f, kRestScaleSeconds);
    Tweens().LocalRotate(model, kUpright, kRestPoseSeconds);
    Tweens().LocalMove(model, Vec3(0.0f), kRestPoseSeconds);
    Tweens().MoveY(opponent.Owner(), 0.0f, kReturnSeconds);
    opponent.HandleDrawBoxCollider(true);
}

} // namespace formhand
