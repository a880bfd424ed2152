/*
 * Enters the widgets in the shared type registry with their base types and qualified names; the
 * relay is registered as an EventTrigger, the other two directly as Components.
 */
#include "ui/register_types.h"

#include "engine/core/type_registry.h"
#include "ui/widgets/button_event_trigger.h"
#include "ui/widgets/palette_color.h"
#include "ui/widgets/perspective_button.h"

namespace formhand::ui {

void RegisterUiTypes() {
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<ButtonEventTrigger, engine::EventTrigger>("Formhand.UI.ButtonEventTrigger", "Formhand.UI");
    reg.Register<PerspectiveButton, engine::Component>("Formhand.UI.PerspectiveButton", "Formhand.UI");
    reg.Register<PaletteColor, engine::Component>("Formhand.UI.PaletteColor", "Formhand.UI");
}

} // namespace formhand::ui
