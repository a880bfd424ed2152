/*
 * Sorts the hands entering an obstacle's trigger into ignored, knocked back, or passed on to the
 * subclass through Pass.
 */
#include "game/obstacles/obstacle_trigger.h"

#include "engine/physics/collider.h"
#include "game/duels/interaction_handler.h"

namespace formhand {

void ObstacleTrigger::OnTriggerEntered(engine::Collider& other) {
    if (!other.CompareTag("Player") || !IsActive || InteractionHandler::InInteraction)
        return;
    Player* player = other.Object().GetComponent<Player>();
    if (!player)
        throw engine::MissingReference(Owner().ToString() + ": " + other.Object().ToString() +
                                       " is tagged \"Player\" but carries no Player");
    _player = engine::Handle<Player>(player);
    if (player->HandFormation->HandState != PassingForm()) {
        InteractionHandler::PushPlayerBack(*player);
        return;
    }
    // Cleared before Pass, so a further entry, even during Pass, stops at the first test.
    IsActive = false;
    Pass();
}

} // namespace formhand
