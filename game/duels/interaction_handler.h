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
    void Reset() { _value = false; }

private:
    bool _value = false;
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

class InteractionHandler {
public:
    static InInteractionFlag InInteraction;
    static void ChangeInteractionState(bool inInteraction);
};

void RegisterDuelsTypes();

} // namespace formhand
