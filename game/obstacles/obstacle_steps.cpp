/*
 * Plays the shared steps of an obstacle scene, from taking hold of the hand to giving it back. The
 * strike, which calls CloseUpAndLunge, runs beside Recover; the two are matched by timing alone,
 * not by waiting on each other. Recover ends through FaceOn and SettleAndRelease, and the latter
 * undoes the interaction state that Hold raised.
 */
#include "game/obstacles/obstacle_steps.h"

#include "game/cameras/camera_controller.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/hand_moves.h"
#include "game/hands/player.h"

namespace formhand::obstacle_steps {

using engine::Handle;
using engine::RealDelay;
using engine::SceneObject;
using engine::Sequence;
using engine::Step;
using engine::Vec3;
using namespace moves;

// How long after the blow the hand stays reared up, how fast it comes back, and how long it stands
// kinematic before it is let go.
constexpr float kHoldAfterLanding = 1.5f;
constexpr float kRecoverSeconds = 0.1f;
constexpr float kSettleSeconds = 0.1f;
constexpr float kFarPointDistance = 2.0f;
constexpr float kLungeSeconds = 0.25f;

void Hold(Player& player, InteractionTypes kind) {
    InteractionHandler::ChangeInteractionState(true);
    player.CurremtInteraction = kind;
    player.PlayerRigidbody->SetVelocity(Vec3(0.0f));
    player.PlayerRigidbody->SetAngularVelocity(Vec3(0.0f));
}

// An obstacle at z 10 facing -z gives z 12, so a hand looking there faces straight through it.
Vec3 FarPoint(const engine::Transform& obstacle) {
    return obstacle.Position() - kFarPointDistance * glm::normalize(obstacle.Forward());
}

// Local x 2, z 10, forward -z and distance 1.5 give (2, 0, 8.5).
Vec3 LandingPoint(const engine::Transform& obstacle, float distance) {
    const Vec3 local = obstacle.LocalPosition();
    const Vec3 forward = glm::normalize(obstacle.Forward());
    return {local.x + distance * forward.x, 0.0f, local.z + distance * forward.z};
}

Sequence CloseUpAndLunge(Handle<Player> player, const char* blow) {
    co_await Step("C: close-up");
    CameraController::SetInteractionCamera();
    Animation(*player).Attack();
    co_await RealDelay{kCloseUpToBlow};
    co_await Step(blow);
    engine::Transform& hand = player->GetTransform();
    // The lunge is not awaited, so the caller's blow effects start while the hand is still moving.
    Tweens().LocalMove(player->Owner(), hand.LocalPosition() + glm::normalize(hand.Forward()), kLungeSeconds);
}

namespace {

// F: the saved rotation, then facing the far point, the model root and its first child upright.
Sequence FaceOn(StrikeRecord record, engine::Tween untilt) {
    co_await untilt;
    co_await Step("F: face on");
    Player& player = *record.player;
    player.GetTransform().SetRotation(record.startPlayerRotation);
    Face(player, record.farPoint);
    SceneObject& model = ModelRoot(player);
    model.GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    FirstChild(model).GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

} // namespace

Sequence Recover(StrikeRecord record, bool untwist) {
    // Counted from landing, since JumpIn starts this together with the strike: the blow falls 0.8
    // s after landing and its 0.25 s lunge is over by 1.05 s.
    co_await RealDelay{kHoldAfterLanding};
    co_await Step("E: recover");
    SceneObject& model = ModelRoot(*record.player);
    engine::Tween turning = Tweens().LocalRotate(model, kUpright, kRecoverSeconds);
    // Only the later tween is kept to wait on; both last equally long, so the model root is
    // upright by then too.
    if (untwist)
        turning = Tweens().LocalRotate(FirstChild(model), kUpright, kRecoverSeconds);
    engine::Tween lowering = Tweens().MoveY(model, 0.0f, kRecoverSeconds);
    CameraController::SetMainCamera();
    co_await engine::All(FaceOn(record, turning),
                         SettleAndRelease(record.player, lowering, "G: settle", "H: release"));
}

Sequence SettleAndRelease(Handle<Player> player, engine::Tween lowering, const char* settle,
                          const char* release) {
    co_await lowering;
    co_await Step(settle);
    player->PlayerRigidbody->SetKinematic(true);
    co_await RealDelay{kSettleSeconds};
    co_await Step(release);
    player->PlayerRigidbody->SetKinematic(false);
    // Lowered only now, because ObstacleTrigger ignores every entry while an interaction is on.
    InteractionHandler::ChangeInteractionState(false);
    player->CurremtInteraction = InteractionTypes::None;
}

} // namespace formhand::obstacle_steps
