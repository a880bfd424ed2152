/*
 * Ties a slit object to its sequence, insisting on an opening child at creation.
 */
#include "game/obstacles/slit_wall.h"

#include "game/obstacles/slit_sequence.h"

namespace formhand {

void SlitWall::Describe(engine::TypeBuilder<SlitWall>& t) {
    t.Field("IsActive", &SlitWall::IsActive);
}

void SlitWall::OnCreate() {
    // Opening() takes child 0 without a check of its own.
    if (GetTransform().ChildCount() == 0)
        throw engine::MissingReference(Owner().ToString() +
                                       ": SlitWall is missing a first child (the opening)");
}

engine::SceneObject& SlitWall::Opening() const {
    return GetTransform().ChildObject(0);
}

void SlitWall::InteractSlit() {
    // Another form, or no form yet, starts nothing.
    if (_player->HandFormation->HandState == HandStates::Paper)
        SlitInteractionHandler::InteractSlit(*_player, *this);
}

} // namespace formhand
