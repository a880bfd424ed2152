#pragma once
// A button: a click (pressed and released over it) calls its onClick event while it is interactable, active
// and enabled. Pressed and hovered are readable for the drawing layer.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Component, public PointerReceiver {
public:
    static void Describe(TypeBuilder<Button>& t) {
        t.Field("_interactable", &Button::_interactable).Field("onClick", &Button::onClick);
    }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool IsPressed() const { return _pressed; }
    bool IsHovered() const { return _hovered; }

    void OnPointerEnter(const PointerEventData&) override { _hovered = true; }
    void OnPointerExit(const PointerEventData&) override { _hovered = false; }
    void OnPointerDown(const PointerEventData&) override { _pressed = true; }
    void OnPointerUp(const PointerEventData&) override { _pressed = false; }
    void OnPointerClick(const PointerEventData& data) override;
    void OnDisable() override { _pressed = _hovered = false; }

    UiEvent onClick;

private:
    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
};

} // namespace engine
