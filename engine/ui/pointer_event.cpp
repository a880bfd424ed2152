/*
 * Converts pointer event kinds to and from their names and hands each event to the handler for its
 * kind.
 */
#include "engine/ui/pointer_event.h"

#include <array>

namespace engine {

namespace {
// Indexed by the enumeration's value in both directions, so the order must match PointerEventKind.
constexpr std::array<const char*, 8> kNames = {"PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                                               "PointerClick", "BeginDrag",   "Drag",        "EndDrag"};
}

const char* PointerEventName(PointerEventKind kind) {
    // at() throws std::out_of_range for a value outside the enumeration.
    return kNames.at(static_cast<size_t>(kind));
}

// The match is exact, including case; on failure `out` keeps its former value.
bool ParsePointerEventName(const std::string& name, PointerEventKind& out) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) {
            out = static_cast<PointerEventKind>(i);
            return true;
        }
    return false;
}

// A kind outside the enumeration matches no case and reaches no handler.
void PointerReceiver::Receive(PointerEventKind kind, const PointerEventData& data) {
    switch (kind) {
    case PointerEventKind::Enter:
        OnPointerEnter(data);
        break;
    case PointerEventKind::Exit:
        OnPointerExit(data);
        break;
    case PointerEventKind::Down:
        OnPointerDown(data);
        break;
    case PointerEventKind::Up:
        OnPointerUp(data);
        break;
    case PointerEventKind::Click:
        OnPointerClick(data);
        break;
    case PointerEventKind::BeginDrag:
        OnBeginDrag(data);
        break;
    case PointerEventKind::Drag:
        OnDrag(data);
        break;
    case PointerEventKind::EndDrag:
        OnEndDrag(data);
        break;
    }
}

} // namespace engine
