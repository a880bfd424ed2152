/*
 * Requires a form at creation, then compares it with the form of a Player-tagged collider that
 * enters and destroys its own object on a match.
 */
#include "game/duels/tutorial_trigger.h"

#include "engine/core/world.h"
#include "game/hands/player.h"

namespace formhand {

void HandTuto::Describe(engine::TypeBuilder<HandTuto>& t) {
    t.Field("HandFormation", &HandTuto::HandFormation);
}

void HandTuto::OnCreate() {
    if (HandFormation.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": HandFormation is not set");
    HandFormation->ChangeHandState(HandFormation->HandState);
}

void HandTuto::OnTriggerEntered(engine::Collider& other) {
    if (!other.CompareTag("Player"))
        return;
    // A tagged collider without a Player component gives null here and is ignored.
    const Player* player = other.GetComponent<Player>();
    if (player && player->HandFormation->HandState == HandFormation->HandState)
        engine::World::Current().Destroy(&Owner());
}

} // namespace formhand
