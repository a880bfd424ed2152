#include "game/hands/interaction_state.h"

#include <string>

#include "engine/diag/trace.h"

namespace formhand {

InInteractionFlag InteractionState::InInteraction;

const char* InteractionTypeName(InteractionTypes type) {
    switch (type) {
    case InteractionTypes::None:
        return "None";
    case InteractionTypes::Opponent_hand:
        return "Opponent_hand";
    case InteractionTypes::Wall:
        return "Wall";
    case InteractionTypes::Rope:
        return "Rope";
    case InteractionTypes::Slit:
        return "Slit";
    }
    return "Unknown";
}

InInteractionFlag& InInteractionFlag::operator=(bool value) {
    if (value != _value)
        engine::Trace::Current().Instant(value ? "InInteraction raised" : "InInteraction lowered",
                                         "interaction", {{"InInteraction", value}});
    _value = value;
    if (!value)
        _knockBackActing = false;
    return *this;
}

InteractionSlot& InteractionSlot::operator=(InteractionTypes value) {
    if (value != _value)
        engine::Trace::Current().Instant(
            std::string("CurremtInteraction ") + InteractionTypeName(value), "interaction",
            {{"from", InteractionTypeName(_value)}, {"to", InteractionTypeName(value)}});
    _value = value;
    return *this;
}

void InteractionState::ChangeInteractionState(bool inInteraction) {
    InInteraction = inInteraction;
}

} // namespace formhand
