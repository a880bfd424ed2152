/*
 * Looks up a palette colour, lightens it and paints the button or image on the same object. This
 * happens in OnCreate, and nothing here repaints if the palette changes later.
 */
#include "ui/widgets/palette_color.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "ui/widgets/perspective_button.h"

namespace formhand::ui {

void PaletteColor::Describe(engine::TypeBuilder<PaletteColor>& t) {
    t.Field("_palette", &PaletteColor::_palette)
        .Field("_color", &PaletteColor::_color)
        .Field("_lighten", &PaletteColor::_lighten, ([](const float& v) {
                   // NaN fails both comparisons, so it is rejected too.
                   return v >= 0.0f && v <= 1.0f ? std::string() : std::string("must be between 0 and 1");
               }));
}

engine::Color PaletteColor::Color() const {
    const engine::Palette* palette = _palette.Get();
    if (!palette)
        throw engine::MissingReference(Owner().ToString() + ": PaletteColor has no _palette");
    // Puts the object's name in front of the palette's message.
    try {
        return engine::Lighter(palette->Get(_color), _lighten);
    } catch (const engine::DataError& e) {
        throw engine::DataError(Owner().ToString() + ": " + e.what());
    }
}

void PaletteColor::OnCreate() {
    const engine::Color colour = Color();
    // The button comes first because its SetColor also derives the darker side; an Image beside it
    // is not painted directly.
    if (auto* button = Owner().GetComponent<PerspectiveButton>())
        button->SetColor(colour);
    else if (auto* image = Owner().GetComponent<engine::Image>())
        image->SetColor(colour);
    else
        throw engine::MissingReference(
            Owner().ToString() + ": PaletteColor paints a PerspectiveButton or an Image, and there is none");
}

} // namespace formhand::ui
