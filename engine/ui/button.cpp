/*
 * Forwards a click to onClick, dropping it while the button cannot react.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData& data) {
    if (_interactable && IsActiveAndEnabled())
        onClick.Invoke(&data);
}

} // namespace engine
