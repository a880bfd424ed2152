#pragma once
// A pointer relay: turns the raw pointer events on its object into three plain notifications.
//
//   down      the pointer went down on the object
//   up        the pointer came up over the object after such a press (a click)
//   released  the pointer came up after a press on the object, wherever it is
//
// On a release, `up` runs before `released`. Listeners run in the order added; one added twice runs twice.
// The entered, left, pressed and released handlers replace the base's: entries a designer set for those
// four events on the event trigger do not run; every other event still reaches them.

#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_event.h"

namespace formhand::ui {

class ButtonEventTrigger : public engine::EventTrigger {
public:
    void OnPointerEnter(const engine::PointerEventData&) override { on = true; }
    void OnPointerExit(const engine::PointerEventData&) override { on = false; }
    void OnPointerDown(const engine::PointerEventData&) override;
    void OnPointerUp(const engine::PointerEventData&) override;

    // Removes every listener of `down` and `up`; those of `released` stay.
    void Clear();

    engine::UiEvent down;
    engine::UiEvent up;
    engine::UiEvent released;
    // The pointer is over the object (false until it first enters).
    bool on = false;
};

} // namespace formhand::ui
