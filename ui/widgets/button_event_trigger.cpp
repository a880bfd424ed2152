/*
 * Passes pointer presses and releases on to listeners. The enter and exit handlers maintain `on`,
 * which decides whether a release counts as `up`; `released` does not depend on it.
 */
#include "ui/widgets/button_event_trigger.h"

namespace formhand::ui {

void ButtonEventTrigger::OnPointerDown(const engine::PointerEventData&) {
    if (down.ListenerCount() > 0)
        down.Invoke();
}

void ButtonEventTrigger::OnPointerUp(const engine::PointerEventData&) {
    if (up.ListenerCount() > 0 && on)
        up.Invoke();
    if (released.ListenerCount() > 0)
        released.Invoke();
}

void ButtonEventTrigger::Clear() {
    down.RemoveAllListeners();
    up.RemoveAllListeners();
}

} // namespace formhand::ui
