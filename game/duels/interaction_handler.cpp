#include "game/duels/interaction_handler.h"

#include "engine/core/static_state.h"
#include "engine/diag/trace.h"

namespace formhand {

InInteractionFlag InteractionHandler::InInteraction;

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

void InteractionHandler::ChangeInteractionState(bool inInteraction) {
    InInteraction = inInteraction;
}

void RegisterDuelsTypes() {
    engine::StaticState::Register("InteractionHandler.InInteraction",
                                  [] { InteractionHandler::InInteraction.Reset(); });
}

} // namespace formhand
