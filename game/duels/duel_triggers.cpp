// Where a duel begins: the opponent's trigger and its draw zone hand the player's hand to the arbiter.
// They are members of the hands (game/hands/opponent_behaviour.h) defined here, beside the arbiter they
// call, so that the hands do not reach up to the duels.
#include "game/duels/interaction_handler.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

namespace {
constexpr const char* kPlayerTag = "Player";
} // namespace

void OpponentBehaviour::OnTriggerEntered(engine::Collider& other) {
    if (!other.CompareTag(kPlayerTag) || !IsActive)
        return;
    if (other.GetTransform().Position().y >= kDuelHeightLimit || InteractionHandler::InInteraction)
        return;
    Player* player = other.GetComponent<Player>();
    if (!player || !InteractionHandler::InteractPlayerAndOpponent(*player, *this))
        return;
    Retire();
}

void DrawInteractionHandler::OnTriggerEntered(engine::Collider& other) {
    if (!other.CompareTag(kPlayerTag))
        return;
    Player* player = other.GetComponent<Player>();
    if (!player || player->CurremtInteraction != InteractionTypes::None)
        return;
    if (engine::Transform* hand = GetTransform().Parent())
        hand->LookAt(player->GetTransform().Position(), engine::math::Up);
    InteractionHandler::PushPlayerBack(*player);
}

} // namespace formhand
