#include "game/obstacles/obstacle_sequences.h"

#include "engine/fx/screen_effects.h"
#include "engine/platform/audio.h"
#include "engine/runtime.h"
#include "engine/sequence/sequence.h"
#include "framework/core/extensions/random_source.h"
#include "game/cameras/camera_controller.h"
#include "game/duels/interaction_handler.h"
#include "game/flow/game_manager.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"

namespace formhand {

namespace {

using engine::Handle;
using engine::RealDelay;
using engine::SceneObject;
using engine::Sequence;
using engine::Step;
using engine::Vec3;
using Random = TovrinTools::Core::Extensions::RandomSource;

constexpr float kJumpPower = 0.5f;
constexpr float kBombDelay = 0.2f;

engine::TweenManager& Tweens() {
    return engine::Runtime::Current().Tweens();
}

// The hand's model root (its first child), which the sequences lift, tilt and lower.
SceneObject& ModelRoot(Player& player) {
    engine::Transform& hand = player.GetTransform();
    if (hand.ChildCount() == 0 || hand.ChildObject(0).GetTransform().ChildCount() == 0)
        throw engine::MissingReference(player.Owner().ToString() +
                                       ": the hand needs a model root (first child) with a child of its own");
    return hand.ChildObject(0);
}

SceneObject& FirstChild(SceneObject& o) {
    return o.GetTransform().ChildObject(0);
}

void Face(Player& player, const Vec3& point) {
    player.GetTransform().LookAt(point, engine::math::Up);
}

// The world point 2 units behind an obstacle that faces the arriving hand.
Vec3 FarPoint(const engine::Transform& obstacle) {
    return obstacle.Position() - 2.0f * glm::normalize(obstacle.Forward());
}

// Where the hand lands before an obstacle: `distance` along its forward axis from its local position, at
// height 0.
Vec3 LandingPoint(const engine::Transform& obstacle, float distance) {
    const Vec3 local = obstacle.LocalPosition();
    const Vec3 forward = glm::normalize(obstacle.Forward());
    return {local.x + distance * forward.x, 0.0f, local.z + distance * forward.z};
}

// Starts the obstacle's hold on the hand. The run that carried the hand into the trigger stops here: the
// sequence places the hand itself, and a body still running would carry it on through the obstacle.
void Hold(Player& player, InteractionTypes kind) {
    InteractionHandler::ChangeInteractionState(true);
    player.CurremtInteraction = kind;
    player.PlayerRigidbody->SetVelocity(Vec3(0.0f));
    player.PlayerRigidbody->SetAngularVelocity(Vec3(0.0f));
}

// The end of every obstacle sequence: once the model root is down the body turns kinematic, which stops
// whatever motion physics left on the hand, and 0.1 s later the hand is the player's again.
Sequence SettleAndRelease(Handle<Player> player, engine::Tween lowering, const char* settle,
                          const char* release) {
    co_await lowering;
    co_await Step(settle);
    player->PlayerRigidbody->SetKinematic(true);
    co_await RealDelay{0.1f};
    co_await Step(release);
    player->PlayerRigidbody->SetKinematic(false);
    InteractionHandler::ChangeInteractionState(false);
    player->CurremtInteraction = InteractionTypes::None;
}

// F of the wall and the rope: the saved rotation, then facing the far point, the model upright.
Sequence FaceOn(Handle<Player> player, engine::Tween untilt, engine::Quat startRotation, Vec3 farPoint) {
    co_await untilt;
    co_await Step("F: face on");
    player->GetTransform().SetRotation(startRotation);
    Face(*player, farPoint);
    SceneObject& model = ModelRoot(*player);
    model.GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    FirstChild(model).GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

// C and the start of D of the wall and the rope: the close-up and the attack, then 0.3 s later the hand
// lunges one unit ahead.
Sequence CloseUpAndLunge(Handle<Player> player, const char* lunge) {
    co_await Step("C: close-up");
    CameraController::SetInteractionCamera();
    player->HandFormation->AnimationHandler->Attack();
    co_await RealDelay{0.3f};
    co_await Step(lunge);
    engine::Transform& hand = player->GetTransform();
    Tweens().LocalMove(player->Owner(), hand.LocalPosition() + glm::normalize(hand.Forward()), 0.25f);
}

// ---- Brick wall ----

Sequence WallStrike(Handle<Player> player, Handle<BrickWall> wall, engine::Tween lift) {
    engine::TweenManager& tweens = Tweens();
    co_await lift;
    co_await Step("B: rear up");
    SceneObject& model = ModelRoot(*player);
    co_await tweens.LocalRotate(model, {80.0f, 0.0f, 0.0f}, 0.25f);
    co_await CloseUpAndLunge(player, "D: impact");
    player->ExplodeBomb(Random::Range(0.1f, 0.2f), kBombDelay);
    player->PlayAttackVFX();
    wall->PlayVFX();
    engine::Audio::Play("wall_break");
    GameManager::Haptic(HapticKinds::MediumImpact);
    engine::ScreenEffects::Hit(engine::Color(1.0f, 0.95f, 0.85f, 0.4f), 0.12f); // where screen effects are on
    co_await RealDelay{2.0f};
    co_await Step("D2: clear pieces");
    wall->DestroyTheBricks();
}

// 1.5 s after the strike: the model straightens (and, after a cut, its fingers untwist), comes down, and the
// running camera returns while the hand turns back to its run and is let go.
Sequence Recover(Handle<Player> player, engine::Quat startRotation, Vec3 farPoint, bool untwist) {
    co_await RealDelay{1.5f};
    co_await Step("E: recover");
    engine::TweenManager& tweens = Tweens();
    SceneObject& model = ModelRoot(*player);
    engine::Tween turning = tweens.LocalRotate(model, Vec3(0.0f), 0.1f);
    if (untwist)
        turning = tweens.LocalRotate(FirstChild(model), Vec3(0.0f), 0.1f);
    engine::Tween lowering = tweens.MoveY(model, 0.0f, 0.1f);
    CameraController::SetMainCamera();
    co_await engine::All(FaceOn(player, turning, startRotation, farPoint),
                         SettleAndRelease(player, lowering, "G: settle", "H: release"));
}

Sequence WallSequence(Handle<Player> player, Handle<BrickWall> wall) {
    co_await Step("Start");
    engine::TweenManager& tweens = Tweens();
    Hold(*player, InteractionTypes::Wall);
    const engine::Quat startRotation = player->GetTransform().Rotation();
    const Vec3 farPoint = FarPoint(wall->GetTransform());
    co_await tweens.LocalJump(player->Owner(), LandingPoint(wall->GetTransform(), 1.5f), kJumpPower, 1,
                              0.25f);
    co_await Step("A: land");
    Face(*player, farPoint);
    player->HandFormation->AnimationHandler->ChangeStateToHoping(false);
    SceneObject& model = ModelRoot(*player);
    engine::Tween lift = tweens.MoveY(model, model.GetTransform().LocalPosition().y + 0.5f, 0.25f);
    co_await engine::All(WallStrike(player, wall, lift), Recover(player, startRotation, farPoint, false));
}

// ---- Rope ----

Sequence RopeStrike(Handle<Player> player, Handle<RopeWall> rope, engine::Tween lift, Vec3 farPoint) {
    engine::TweenManager& tweens = Tweens();
    co_await lift;
    co_await Step("B: rear up");
    Face(*player, farPoint);
    SceneObject& model = ModelRoot(*player);
    tweens.LocalRotate(FirstChild(model), {0.0f, -60.0f, 0.0f}, 0.25f);
    co_await tweens.LocalRotate(model, {80.0f, 0.0f, 0.0f}, 0.25f);
    co_await CloseUpAndLunge(player, "D: cut");
    rope->TearTheRope();
    engine::Audio::Play("rope_snap");
    player->ExplodeBomb(Random::Range(0.05f, 0.2f), kBombDelay);
    player->PlayAttackVFX();
    GameManager::Haptic(HapticKinds::SoftImpact);
}

Sequence RopeSequence(Handle<Player> player, Handle<RopeWall> rope) {
    co_await Step("Start");
    engine::TweenManager& tweens = Tweens();
    Hold(*player, InteractionTypes::Rope);
    const engine::Quat startRotation = player->GetTransform().Rotation();
    const Vec3 farPoint = FarPoint(rope->GetTransform());
    Face(*player, farPoint);
    co_await tweens.LocalJump(player->Owner(), LandingPoint(rope->GetTransform(), 1.0f), kJumpPower, 1,
                              0.25f);
    co_await Step("A: land");
    Face(*player, farPoint);
    player->HandFormation->AnimationHandler->ChangeStateToHoping(false);
    SceneObject& model = ModelRoot(*player);
    engine::Tween lift = tweens.MoveY(model, model.GetTransform().LocalPosition().y + 0.5f, 0.25f);
    co_await engine::All(RopeStrike(player, rope, lift, farPoint),
                         Recover(player, startRotation, farPoint, true));
}

// ---- Slit ----

Sequence SlitSequence(Handle<Player> player, Handle<SlitWall> wall) {
    co_await Step("Start");
    engine::TweenManager& tweens = Tweens();
    Hold(*player, InteractionTypes::Slit);
    const engine::Transform& opening = wall->Opening().GetTransform();
    Vec3 finalPosition = opening.Position() + glm::normalize(opening.Forward());
    co_await tweens.LocalJump(player->Owner(), finalPosition, kJumpPower, 1, 0.25f);
    co_await Step("A: line up");
    Face(*player, wall->GetTransform().Position());
    HandAnimationHandler& animation = *player->HandFormation->AnimationHandler;
    animation.ChangeStateToHoping(false);
    animation.PaperPass(true);
    engine::Audio::Play("slit_pass");
    co_await tweens.Rotate(player->Owner(), {0.0f, 270.0f, 0.0f}, 0.25f);
    co_await Step("B: pass through");
    finalPosition =
        wall->Opening().GetTransform().Position() - glm::normalize(wall->Opening().GetTransform().Forward());
    GameManager::Haptic(HapticKinds::SoftImpact);
    co_await tweens.LocalJump(player->Owner(), finalPosition, kJumpPower, 1, 0.5f);
    co_await Step("C: come out");
    player->HandFormation->AnimationHandler->PaperPass(false);
    const Vec3 onward = engine::math::QuatToEuler(
        engine::math::LookRotation(-glm::normalize(wall->GetTransform().Forward()), engine::math::Up));
    tweens.Rotate(player->Owner(), onward, 0.25f);
    engine::Tween lowering = tweens.MoveY(ModelRoot(*player), 0.0f, 0.1f);
    CameraController::SetMainCamera();
    co_await SettleAndRelease(player, lowering, "D: settle", "E: release");
}

} // namespace

void WallInteractionHandler::InteractWall(Player& player, BrickWall& wall) {
    engine::StartSequence(kName, engine::Watch(player.Owner(), wall.Owner()),
                          WallSequence(Handle<Player>(&player), Handle<BrickWall>(&wall)));
}

void RopeInteractionHandler::InteractRope(Player& player, RopeWall& rope) {
    engine::StartSequence(kName, engine::Watch(player.Owner(), rope.Owner()),
                          RopeSequence(Handle<Player>(&player), Handle<RopeWall>(&rope)));
}

void SlitInteractionHandler::InteractSlit(Player& player, SlitWall& wall) {
    engine::StartSequence(kName, engine::Watch(player.Owner(), wall.Owner()),
                          SlitSequence(Handle<Player>(&player), Handle<SlitWall>(&wall)));
}

} // namespace formhand
