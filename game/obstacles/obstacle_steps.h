#pragma once
// What the obstacle sequences (the wall, the rope, the slit) share: their hold on the hand at the start,
// the points they aim at, and the steps the wall and the rope play alike (C: close-up and the blow after
// it; E: recover, F: face on, G: settle, H: release) or the slit plays too (its D: settle and E: release).
//
// Each sequence keeps its working values in one Record, made at its start and copied into every branch
// and step that needs it; steps are marked in the trace under the sequence's name ("WallInteractionHandler:
// D: impact"). From the start to the release InInteraction is raised and the player's CurremtInteraction
// names the obstacle.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/sequence/sequence.h"
#include "game/hands/hand_moves.h"
#include "game/hands/interaction_state.h"
#include "game/hands/player.h"

namespace formhand::obstacle_steps {

// Where the wall and the rope sequences keep the hand, the hand's world rotation when the sequence started
// (startPlayerRotation) and the far point it faces (the wall's wallStartPosition, the rope's
// ropeStartPosition).
struct StrikeRecord {
    engine::Handle<Player> player;
    engine::Quat startPlayerRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 farPoint{0.0f};
};

// Start, in this order: InInteraction raised, CurremtInteraction set to `kind`, and the hand's body
// stopped (velocity and spin zero). The stop is this game's own: the run that carried the hand into the
// trigger would otherwise carry it on through the obstacle while the sequence places the hand itself.
void Hold(Player& player, InteractionTypes kind);

// The world point 2 units behind an obstacle that faces the arriving hand.
engine::Vec3 FarPoint(const engine::Transform& obstacle);

// Where the hand lands before an obstacle: `distance` along its forward axis from its local position, at
// height 0.
engine::Vec3 LandingPoint(const engine::Transform& obstacle, float distance);

// C: close-up and attack; 0.3 s later the step `blow`, in which the hand lunges one unit ahead.
engine::Sequence CloseUpAndLunge(engine::Handle<Player> player, const char* blow);

// E: recover, 1.5 s after A: the model root straightens (and, after a cut, its first child untwists),
// comes down, and the running camera returns; then F: face on and G: settle with H: release.
engine::Sequence Recover(StrikeRecord record, bool untwist);

// Once `lowering` has ended, the step `settle`: the body turns kinematic, which stops whatever motion
// physics left on the hand; 0.1 s later the step `release`: the body is free again, InInteraction lowered,
// CurremtInteraction None.
engine::Sequence SettleAndRelease(engine::Handle<Player> player, engine::Tween lowering, const char* settle,
                                  const char* release);

// What sets the wall's and the rope's Start and A apart.
struct Approach {
    InteractionTypes kind;  // the CurremtInteraction they hold the hand with
    float landingDistance;  // how far in front of the obstacle the hand lands
    bool faceFarPointFirst; // the hand faces the far point before it jumps, not only on landing
    bool untwist;           // E: recover turns the model root's first child back as well
};

// Start and A: land of the wall and the rope. Start: the hold, the hand's rotation saved, the far point
// computed, and the jump (one hop, 0.25 s) to `landingDistance` in front of the obstacle at height 0. A:
// the hand faces the far point, stops hopping, its model root starts to rise half a unit; then
// `strike(record, lift)` (B onwards, once the lift has ended) and E: recover 1.5 s later play side by
// side. `Record` is a StrikeRecord whose Obstacle() is the wall or the rope.
template <class Record, class Strike>
engine::Sequence JumpIn(Record record, Approach approach, Strike strike) {
    using namespace moves;
    constexpr float kJumpSeconds = 0.25f;
    constexpr float kLiftSeconds = 0.25f;
    co_await engine::Step("Start");
    Player& player = *record.player;
    Hold(player, approach.kind);
    record.startPlayerRotation = player.GetTransform().Rotation();
    record.farPoint = FarPoint(record.Obstacle().GetTransform());
    if (approach.faceFarPointFirst)
        Face(player, record.farPoint);
    co_await Tweens().LocalJump(player.Owner(),
                                LandingPoint(record.Obstacle().GetTransform(), approach.landingDistance),
                                kJumpPower, 1, kJumpSeconds);
    co_await engine::Step("A: land");
    Face(*record.player, record.farPoint);
    Animation(*record.player).ChangeStateToHoping(false);
    engine::SceneObject& model = ModelRoot(*record.player);
    engine::Tween lift = Tweens().MoveY(model, LocalHeight(model) + kRise, kLiftSeconds);
    co_await engine::All(strike(record, lift), Recover(record, approach.untwist));
}

} // namespace formhand::obstacle_steps
