#pragma once
// The two markers that hold the game still while an encounter plays. InInteraction is a process-wide
// freeze: while it is true the hand does not move, forms do not change and triggers ignore the player. It is
// raised by a duel's line-up, a knock-back or an obstacle sequence and lowered by their delayed calls or the
// sequence's end; the first lowering ends the freeze, and loading a level does not reset it. The player's
// CurremtInteraction (InteractionTypes) names the encounter that owns the hand; the encounter's last step
// sets it to None. Changes of either are marked in the trace ("InInteraction raised", "CurremtInteraction
// Wall").
//
// The flag belongs to the arbiter, InteractionHandler (game/duels), which takes it from InteractionState:
// the duels and obstacles write InteractionHandler::InInteraction, the hands and the form controls, which
// the arbiter builds on, read it here.
//
//     if (InteractionState::InInteraction) return;
//     InteractionHandler::ChangeInteractionState(true);

#include <cstdint>

namespace formhand {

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

// The freeze flag and its one setter; RegisterHandsTypes registers its reset with engine::StaticState
// ("InteractionHandler.InInteraction").
class InteractionState {
public:
    static InInteractionFlag InInteraction;
    static void ChangeInteractionState(bool inInteraction);
};

} // namespace formhand
