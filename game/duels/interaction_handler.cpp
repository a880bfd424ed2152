#include "game/duels/interaction_handler.h"

#include "engine/core/type_registry.h"
#include "engine/diag/trace.h"
#include "engine/tween/tween.h"
#include "game/duels/opponent_win_interaction.h"
#include "game/duels/player_win_interaction.h"
#include "game/duels/tutorial_trigger.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

std::pair<engine::Handle<AbstractHand>, engine::Handle<AbstractHand>>
InteractionHandler::CheckInteractionWinner(Player& player, OpponentBehaviour& opponent) {
    const HandStates p = player.HandFormation->HandState;
    const HandStates o = opponent.HandFormation->HandState;
    const auto beats = [](HandStates a, HandStates b) {
        return (a == HandStates::Rock && b == HandStates::Scissors) ||
               (a == HandStates::Paper && b == HandStates::Rock) ||
               (a == HandStates::Scissors && b == HandStates::Paper);
    };
    if (beats(p, o))
        return {engine::Handle<AbstractHand>(&player), engine::Handle<AbstractHand>(&opponent)};
    if (beats(o, p))
        return {engine::Handle<AbstractHand>(&opponent), engine::Handle<AbstractHand>(&player)};
    return {};
}

bool InteractionHandler::InteractPlayerAndOpponent(Player& player, OpponentBehaviour& opponent) {
    if (player.CurremtInteraction != InteractionTypes::None)
        return false;
    const auto [winner, loser] = CheckInteractionWinner(player, opponent);
    if (winner.IsEmpty())
        return false;
    PrepareHandsForIntercation(player, opponent);
    if (winner.Get() == &player) {
        PlayerWinInteraction::Interaction(player, opponent);
        return true;
    }
    OpponentWinInteraction::Interaction(player, opponent);
    return false;
}

void InteractionHandler::PrepareHandsForIntercation(Player& player, OpponentBehaviour& opponent) {
    player.CurremtInteraction = InteractionTypes::Opponent_hand;
    InInteraction = true;
    engine::TweenManager::Current().DelayedCall(kLineUpFreezeSeconds, [] { InInteraction = false; });
    // The run that carried the hand into the opponent stops here: the duel places the hand itself, and a body
    // still running would slide it on through the opponent. A knock-back's impulse still acts after this.
    player.PlayerRigidbody->SetVelocity(engine::Vec3(0.0f));
    player.PlayerRigidbody->SetAngularVelocity(engine::Vec3(0.0f));
    engine::Transform& hand = player.GetTransform();
    engine::Transform& other = opponent.GetTransform();
    hand.LookAt(other.Position(), engine::math::Up);
    other.LookAt(hand.Position(), engine::math::Up);
}

void InteractionHandler::PushPlayerBack(Player& player) {
    InInteraction = true;
    if (!InInteraction.KnockBackActing()) {
        InInteraction.StartKnockBack();
        const engine::Vec3 forward = glm::normalize(player.GetTransform().Forward());
        player.PlayerRigidbody->AddImpulse(-kPushBackImpulse * forward);
        engine::Trace::Current().Instant("knock-back", "interaction");
    }
    engine::TweenManager::Current().DelayedCall(kPushBackFreezeSeconds, [] { InInteraction = false; });
}

void RegisterDuelsTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<HandTuto, engine::Component>("Formhand.Game.HandTuto", "Formhand.Game");
}

} // namespace formhand
