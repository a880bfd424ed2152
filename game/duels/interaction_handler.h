#pragma once
// The two markers that hold the game still while an encounter plays. InteractionHandler::InInteraction is a
// process-wide freeze: while it is true the hand does not move, forms do not change and triggers ignore the
// player. It is raised by a duel's line-up, a knock-back or an obstacle sequence and lowered by their delayed
// calls or the sequence's end; the first lowering ends the freeze. The player's CurremtInteraction
// (InteractionTypes) names the encounter that owns the hand; the encounter's last step sets it to None.
// Changes of either are marked in the trace.
//
//     if (InteractionHandler::InInteraction) return;
//     InteractionHandler::ChangeInteractionState(true);

#include <cstdint>
#include <utility>

#include "engine/core/object.h"

namespace formhand {

class AbstractHand;
class OpponentBehaviour;
class Player;

enum class InteractionTypes : int32_t { None = 0, Opponent_hand = 1, Wall = 2, Rope = 3, Slit = 4 };

// "None", "Opponent_hand", "Wall", "Rope", "Slit"; "Unknown" for a value outside the enumeration.
const char* InteractionTypeName(InteractionTypes type);

// A boolean that marks each change of value in the trace.
class InInteractionFlag {
public:
    InInteractionFlag& operator=(bool value);
    operator bool() const { return _value; }
    // Back to false without a trace mark (the start value).
    void Reset() {
        _value = false;
        _knockBackActing = false;
    }
    // A knock-back acts from its impulse until the freeze it raised falls.
    bool KnockBackActing() const { return _knockBackActing; }
    void StartKnockBack() { _knockBackActing = true; }

private:
    bool _value = false;
    bool _knockBackActing = false;
};

// The player's CurremtInteraction: an InteractionTypes that marks each change in the trace.
class InteractionSlot {
public:
    InteractionSlot() = default;
    InteractionSlot(InteractionTypes value) : _value(value) {}
    InteractionSlot& operator=(InteractionTypes value);
    operator InteractionTypes() const { return _value; }
    InteractionTypes Value() const { return _value; }

private:
    InteractionTypes _value = InteractionTypes::None;
};

// The arbiter of every encounter: it decides a duel by rock-paper-scissors (rock beats scissors, paper beats
// rock, scissors beat paper; equal forms and any idle hand give no winner), lines the hands up and hands the
// duel to the win or the loss sequence, and knocks the player back from a refused encounter. Its freezes are
// lowered by real-time delayed calls that nothing cancels (1.5 s after a line-up, 1 s after a knock-back).
class InteractionHandler {
public:
    static constexpr float kLineUpFreezeSeconds = 1.5f;
    static constexpr float kPushBackFreezeSeconds = 1.0f;
    static constexpr float kPushBackImpulse = 10.0f;

    static InInteractionFlag InInteraction;
    static void ChangeInteractionState(bool inInteraction);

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
