/*
 * Drives the player's hand through a slit as one coroutine whose awaited tweens set the pace.
 * InteractSlit wraps the hand and the wall in handles and starts SlitSequence under a watch list.
 * Each step reads positions afresh through those handles and stores its jump target in the record.
 * The last steps are handed to SettleAndRelease, which gets the lowering tween.
 */
#include "game/obstacles/slit_sequence.h"

#include "engine/platform/audio.h"
#include "game/cameras/camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/hands/hand_moves.h"
#include "game/hands/player.h"
#include "game/obstacles/obstacle_steps.h"
#include "game/obstacles/slit_wall.h"

namespace formhand {

namespace {

using engine::Handle;
using engine::Sequence;
using engine::Step;
using engine::Vec3;
using namespace moves;
using namespace obstacle_steps;

// The awaited times add up to the step marks: 0.25 + 0.25 + 0.5 puts C at 1.0 s, and the 0.1 s
// lowering puts D at 1.1 s.
constexpr float kEntryJumpSeconds = 0.25f;
constexpr float kPassJumpSeconds = 0.5f;
constexpr float kTurnSeconds = 0.25f;
constexpr float kLowerSeconds = 0.1f;
// A's heading, fixed in the world: side on to a slit across the way.
const Vec3 kSideOn{0.0f, 270.0f, 0.0f};

// The working record: the hand, the slit, and the current jump target (first the entry point, then the
// exit point).
struct Record {
    Handle<Player> player;
    Handle<SlitWall> wall;
    Vec3 finalPosition{0.0f};
};

// The point 1 unit in front of the opening (`side` 1) or behind it (`side` -1).
Vec3 BesideTheOpening(const SlitWall& wall, float side) {
    // Normalizing keeps the offset at 1 unit: an opening at z 10 with forward (0, 0, -1) gives z 9
    // for side 1 and z 11 for side -1.
    const engine::Transform& opening = wall.Opening().GetTransform();
    return opening.Position() + side * glm::normalize(opening.Forward());
}

// The record is taken by value so that it lives in the coroutine itself; a reference to the
// caller's temporary would dangle once InteractSlit returns.
Sequence SlitSequence(Record record) {
    co_await Step("Start");
    Hold(*record.player, InteractionTypes::Slit);
    record.finalPosition = BesideTheOpening(*record.wall, 1.0f);
    co_await Tweens().LocalJump(record.player->Owner(), record.finalPosition, kJumpPower, 1,
                                kEntryJumpSeconds);

    co_await Step("A: line up");
    Face(*record.player, record.wall->GetTransform().Position());
    HandAnimationHandler& animation = Animation(*record.player);
    animation.ChangeStateToHoping(false);
    animation.PaperPass(true);
    engine::Audio::Play("slit_pass");
    // Awaited, so the jump starts only when the hand is fully side on.
    co_await Tweens().Rotate(record.player->Owner(), kSideOn, kTurnSeconds);

    co_await Step("B: pass through");
    record.finalPosition = BesideTheOpening(*record.wall, -1.0f);
    GameManager::Haptic(HapticKinds::SoftImpact);
    co_await Tweens().LocalJump(record.player->Owner(), record.finalPosition, kJumpPower, 1,
                                kPassJumpSeconds);

    co_await Step("C: come out");
    // The handler is fetched again through the handle, so no reference is carried across a wait.
    Animation(*record.player).PaperPass(false);
    const Vec3 onward = engine::math::QuatToEuler(
        engine::math::LookRotation(-glm::normalize(record.wall->GetTransform().Forward()), engine::math::Up));
    // Not awaited: the 0.25 s turn runs beside the 0.1 s lowering and outlasts it.
    Tweens().Rotate(record.player->Owner(), onward, kTurnSeconds);
    engine::Tween lowering = Tweens().MoveY(ModelRoot(*record.player), 0.0f, kLowerSeconds);
    CameraController::SetMainCamera();
    co_await SettleAndRelease(record.player, lowering, "D: settle", "E: release");
}

} // namespace

// The steps dereference both handles without a check, so both objects must be on the watch list
// that ends the sequence.
void SlitInteractionHandler::InteractSlit(Player& player, SlitWall& wall) {
    engine::WatchList watched = WatchHands(player.Owner());
    watched.Add(wall.Owner());
    engine::StartSequence(kName, std::move(watched),
                          SlitSequence(Record{Handle<Player>(&player), Handle<SlitWall>(&wall)}));
}

} // namespace formhand
