#pragma once
// The arbiter of every encounter, and the owner of the freeze flag InInteraction with its setter
// ChangeInteractionState (game/hands/interaction_state.h, with the player's CurremtInteraction).
//
//     if (InteractionHandler::InInteraction) return;
//     InteractionHandler::ChangeInteractionState(true);

#include <utility>

#include "engine/core/object.h"
#include "game/hands/interaction_state.h"

namespace formhand {

class AbstractHand;
class OpponentBehaviour;
class Player;

// The arbiter of every encounter: it decides a duel by rock-paper-scissors (rock beats scissors, paper beats
// rock, scissors beat paper; equal forms and any idle hand give no winner), lines the hands up and hands the
// duel to the win or the loss sequence, and knocks the player back from a refused encounter. Its freezes are
// lowered by real-time delayed calls that nothing cancels (1.5 s after a line-up, 1 s after a knock-back).
class InteractionHandler : public InteractionState {
public:
    static constexpr float kLineUpFreezeSeconds = 1.5f;
    static constexpr float kPushBackFreezeSeconds = 1.0f;
    static constexpr float kPushBackImpulse = 10.0f;

    // InInteraction and ChangeInteractionState come from InteractionState.

    // (winner, loser); both empty when the forms give no winner.
    static std::pair<engine::Handle<AbstractHand>, engine::Handle<AbstractHand>>
    CheckInteractionWinner(Player& player, OpponentBehaviour& opponent);
    // Starts the duel when there is a winner and the player's hand is free; true only when the player won.
    static bool InteractPlayerAndOpponent(Player& player, OpponentBehaviour& opponent);
    // Marks the duel, freezes for 1.5 s, stops the player's body and turns the hands to face each other.
    static void PrepareHandsForIntercation(Player& player, OpponentBehaviour& opponent);
    // Throws the hand back from where it faces (an impulse of 10) and freezes for 1 s. One knock-back acts at
    // a time: while one acts (until the freeze falls), another freezes for 1 s more but adds no impulse, so
    // draw zones entered together in one physics step throw the hand back once.
    static void PushPlayerBack(Player& player);
};

void RegisterDuelsTypes();

} // namespace formhand
