/*
 * Ties the rope obstacle to its scene: InteractRope starts the sequence, which calls back
 * TearTheRope at the cut.
 */
#include "game/obstacles/rope_wall.h"

#include "engine/diag/log.h"
#include "game/obstacles/rope_sequence.h"

namespace formhand {

void RopeWall::Describe(engine::TypeBuilder<RopeWall>& t) {
    t.Field("Rope", &RopeWall::Rope).Field("IsActive", &RopeWall::IsActive);
}

void RopeWall::OnCreate() {
    if (Rope.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": RopeWall is missing Rope");
}

void RopeWall::InteractRope() {
    if (_player->HandFormation->HandState == HandStates::Scissors)
        RopeInteractionHandler::InteractRope(*_player, *this);
}

void RopeWall::TearTheRope() {
    engine::Rope& rope = *Rope;
    engine::Log::Debug(rope.Owner().ToString());
    // Integer division picks the middle: 10 elements tear at 5, 9 at 4. The constraints are
    // rebuilt after the tear.
    rope.TearAt(rope.ElementCount() / 2);
    rope.RebuildConstraints();
}

} // namespace formhand
