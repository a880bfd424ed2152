#pragma once
// Paints its object in a colour of a palette when created: a PerspectiveButton there takes it as its button
// colour (face and darker side), else an Image there takes it. `_lighten` moves it that fraction of the way
// to white (an outline in a lighter shade of its button). A palette without the colour, or an object with
// neither a PerspectiveButton nor an Image, is an error naming the object.
//
//     {"type": "PaletteColor", "fields": {"_palette": "FormPalette", "_color": "rock"}}

#include <string>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/palette.h"

namespace formhand::ui {

class PaletteColor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PaletteColor>& t);
    void OnCreate() override;

    // The colour it paints.
    engine::Color Color() const;

private:
    engine::Handle<engine::Palette> _palette;
    std::string _color;
    float _lighten = 0.0f;
};

} // namespace formhand::ui
