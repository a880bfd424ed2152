/*
 * Plays a won duel as a chain of coroutines that share one Record of handles. Wins lifts the hand,
 * reads its form and then awaits two sub-sequences side by side, one with the blow and the bomb
 * and one that waits out its own delay. One of the two in each branch calls Finish:
 * RockOrScissorsRecover for rock and scissors, Wrap for paper. A tween with co_await holds the
 * next step back, while one without it runs alongside, so the step times follow from which calls
 * are awaited. After a wait the code asks the record for the hands again instead of keeping
 * earlier references.
 */
#include "game/duels/player_win_interaction.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "framework/core/extensions/random_source.h"
#include "game/cameras/camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/hands/hand_moves.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

namespace {

using engine::Step;
using engine::Vec3;
using TovrinTools::Core::Extensions::RandomSource;
using namespace moves;

constexpr float kRiseSeconds = 0.25f;
// Rock and scissors land 1 unit in front of the opponent, the paper 1/1.4 of a unit.
constexpr float kStrikeDivisor = 1.0f;
constexpr float kWrapDivisor = 1.4f;
constexpr float kStrikeCloseInSeconds = 0.1f;
constexpr float kWrapCloseInSeconds = 0.25f;
// Counted from the close-in at 0.25 s, not from the blow, so it has to outlast the 0.1 s tilt plus
// kCloseUpToBlow, or the hand would recover before it strikes.
constexpr float kStrikeRecoverAfter = 1.0f;
constexpr float kPaperReleaseAfter = 0.6f;
constexpr float kSwell = 1.25f;
constexpr float kOpponentWrapped = 0.4f;
constexpr float kWrapDownSeconds = 0.4f;
constexpr float kWrapHold = 0.2f;
constexpr float kOpponentWrapSeconds = 0.2f;
constexpr float kSwellSeconds = 0.1f;
// The bomb's strength is drawn between these: the rock's smashes, the scissors' cuts, the paper's barely
// moves the wrapped pieces.
constexpr float kRockBombLeast = 0.05f, kRockBombMost = 0.2f;
constexpr float kScissorsBombLeast = 0.02f, kScissorsBombMost = 0.1f;
constexpr float kPaperBombLeast = 0.001f, kPaperBombMost = 0.01f;
// Rock and scissors come back upright over 0.1 s and down over 0.25 s; the paper over 0.3 s, its swell
// over 0.1 s and the opponent's model back in place over 0.25 s.
constexpr float kStrikeUprightSeconds = 0.1f;
constexpr float kStrikeDownSeconds = 0.25f;
constexpr float kWrapBackSeconds = 0.3f;
constexpr float kOpponentModelBackSeconds = 0.25f;

void FaceTheDebris(Player& player, const OpponentBehaviour& opponent) {
    Face(player, opponent.DestractableModel->GetTransform().Position());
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
    engine::StartSequence(
        kSequenceName, WatchHands(player, opponent),
        Wins(Record{engine::Handle<Player>(player), engine::Handle<OpponentBehaviour>(opponent)}));
}

engine::Sequence PlayerWinInteraction::Wins(Record record) {
    co_await Step("1: rise");
    Player& player = *record.player;
    OpponentBehaviour& opponent = *record.opponent;
    if (engine::BoxCollider* zone = opponent.DrawBoxCollider())
        zone->SetEnabled(false);
    Animation(opponent).DisableAnimator();
    FaceTheDebris(player, opponent);
    co_await Tweens().MoveY(ModelRoot(player), LocalHeight(ModelRoot(player)) + kRise, kRiseSeconds);

    // The form is read only now, after the 0.25 s rise, and StrikeAndBreak reads it again to pick
    // the bomb's strength.
    switch (record.player->HandFormation->HandState) {
    case HandStates::Rock:
    case HandStates::Scissors:
        co_await Step("2: close in");
        record.opponent->ArmTheBreakableModel();
        // Not awaited: the move runs beside the tilt that opens StrikeAndBreak, and as both last
        // kStrikeCloseInSeconds the hand arrives as the tilt ends.
        Tweens().LocalMove(record.player->Owner(), InFrontOf(*record.opponent, kStrikeDivisor),
                           kStrikeCloseInSeconds);
        co_await engine::All(StrikeAndBreak(record), RockOrScissorsRecover(record));
        break;
    case HandStates::Paper: {
        co_await Step("2: close in");
        engine::SceneObject& model = ModelRoot(*record.player);
        record.opponent->ArmTheBreakableModel();
        Tweens().LocalMove(record.player->Owner(), InFrontOf(*record.opponent, kWrapDivisor),
                           kWrapCloseInSeconds);
        // This lift comes on top of the one in step 1, so its target is about 2 * kRise above the
        // starting height; Wrap brings the model down again.
        Tweens().MoveY(model, LocalHeight(model) + kRise, kWrapCloseInSeconds);
        Tweens().LocalRotate(model, kTilt, kWrapCloseInSeconds);
        Animation(*record.player).PaperGrab();
        // Wrap's waits add up to 0.1 + 0.2 + 0.2 = 0.5 s and the release comes after 0.6 s, so
        // Finish has already freed the hand when PaperRelease runs and the pair ends.
        co_await engine::All(PaperReleaseLater(record), Wrap(record));
        break;
    }
    case HandStates::Idle:
        break; // an idle hand never wins
    }
}

engine::Sequence PlayerWinInteraction::StrikeAndBreak(Record record) {
    co_await Tweens().LocalRotate(ModelRoot(*record.player), kTilt, kStrikeCloseInSeconds);
    co_await Step("3: attack");
    Player& player = *record.player;
    FaceTheDebris(player, *record.opponent);
    CameraController::SetInteractionCamera();
    Animation(player).Attack();
    PlayStrikeSound(player);
    co_await engine::RealDelay{kCloseUpToBlow};
    co_await Step("4: bomb");
    const bool rock = record.player->HandFormation->HandState == HandStates::Rock;
    record.player->ExplodeBomb(rock ? RandomSource::Range(kRockBombLeast, kRockBombMost)
                                    : RandomSource::Range(kScissorsBombLeast, kScissorsBombMost),
                               kBombDelay);
    record.player->PlayAttackVFX();
    GameManager::Haptic(rock ? HapticKinds::LightImpact : HapticKinds::SoftImpact);
}

engine::Sequence PlayerWinInteraction::RockOrScissorsRecover(Record record) {
    co_await engine::RealDelay{kStrikeRecoverAfter};
    co_await Step("5: recover");
    engine::SceneObject& model = ModelRoot(*record.player);
    // Neither tween is awaited, so Finish runs as they start and the model is still coming down
    // for 0.25 s after the hand is freed.
    Tweens().LocalRotate(model, kUpright, kStrikeUprightSeconds);
    Tweens().MoveY(model, 0.0f, kStrikeDownSeconds);
    Finish(*record.player, *record.opponent);
}

engine::Sequence PlayerWinInteraction::PaperReleaseLater(Record record) {
    co_await engine::RealDelay{kPaperReleaseAfter};
    co_await Step("release");
    Animation(*record.player).PaperRelease();
}

engine::Sequence PlayerWinInteraction::Wrap(Record record) {
    co_await Tweens().Scale(record.player->Owner(), kSwell, kSwellSeconds);
    co_await Step("3: wrap");
    Player& player = *record.player;
    PlayStrikeSound(player);
    FaceTheDebris(player, *record.opponent);
    CameraController::SetInteractionCamera();
    // The height is read 0.1 s into the 0.25 s lift begun in Wins, so the depth of this drop
    // depends on kSwellSeconds as well as on kRise.
    Tweens().MoveY(ModelRoot(player), LocalHeight(ModelRoot(player)) - kRise, kWrapDownSeconds);
    player.PlayAttackVFX();
    co_await Tweens().Scale(record.opponent->Owner(), kOpponentWrapped, kOpponentWrapSeconds);
    co_await Step("4: bomb");
    record.player->ExplodeBomb(RandomSource::Range(kPaperBombLeast, kPaperBombMost), kBombDelay);
    GameManager::Haptic(HapticKinds::SoftImpact);
    co_await engine::RealDelay{kWrapHold};
    co_await Step("5: recover");
    Player& freed = *record.player;
    Tweens().Scale(freed.Owner(), 1.0f, kSwellSeconds);
    Tweens().LocalRotate(ModelRoot(freed), kUpright, kWrapBackSeconds);
    Tweens().MoveY(ModelRoot(freed), 0.0f, kWrapBackSeconds);
    Tweens().LocalMove(ModelRoot(*record.opponent), Vec3(0.0f), kOpponentModelBackSeconds);
    Finish(freed, *record.opponent);
}

// Removing the opponent can lead through CheckOpponentsCount to Player::Win, so the end screen may
// already be up when CurremtInteraction is cleared.
void PlayerWinInteraction::Finish(Player& player, OpponentBehaviour& opponent) {
    CameraController::SetMainCameraOnceSeen();
    RemoveOpponentFromPlayerList(player, opponent);
    player.CurremtInteraction = InteractionTypes::None;
}

void PlayerWinInteraction::RemoveOpponentFromPlayerList(Player& player, OpponentBehaviour& opponent) {
    auto& list = player.KeyOpponents;
    // Handles are compared by the object they point to; one whose object is gone yields null and
    // so does not match.
    const auto it = std::find_if(list.begin(), list.end(), [&](const engine::Handle<OpponentBehaviour>& h) {
        return h.Get() == &opponent;
    });
    if (it != list.end())
        list.erase(it);
    // The count is checked even when the opponent was not in the list. With two opponents listed,
    // the first win leaves one and nothing more happens; the second empties the list and wins the
    // level.
    CheckOpponentsCount(player);
}

void PlayerWinInteraction::CheckOpponentsCount(Player& player) {
    if (player.KeyOpponents.empty())
        player.Win();
}

} // namespace formhand
