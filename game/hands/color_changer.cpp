#include "game/hands/color_changer.h"

namespace formhand {

void ColorChanger::Describe(engine::TypeBuilder<ColorChanger>& t) {
    t.Field("_objectRenderer", &ColorChanger::_objectRenderer)
        .Field("_otherRenderers", &ColorChanger::_otherRenderers)
        .Field("_rockColor", &ColorChanger::_rockColor)
        .Field("_paperColor", &ColorChanger::_paperColor)
        .Field("_scissorsColor", &ColorChanger::_scissorsColor)
        .Field("_damageColor", &ColorChanger::_damageColor);
}

void ColorChanger::Paint(const engine::Color& color) {
    _objectRenderer->SetColor(color);
    for (const auto& renderer : _otherRenderers)
        if (renderer)
            renderer->SetColor(color);
}

void ColorChanger::SetFormColor(const engine::Color& color) {
    _currentColor = color;
    Paint(color);
}

void ColorChanger::ColoringWhileDamageTaking(float seconds) {
    if (_damageRoutine != 0) {
        StopRoutine(_damageRoutine);
        _damageRoutine = 0;
        Paint(_currentColor);
    }
    _damageRoutine = StartRoutine(DamageColoring(seconds));
}

engine::Routine ColorChanger::DamageColoring(float seconds) {
    for (float i = 0.0f; i <= seconds; i += 2 * kBlinkHalfSeconds) {
        Paint(_damageColor);
        co_await engine::WaitSeconds{kBlinkHalfSeconds};
        Paint(_currentColor);
        co_await engine::WaitSeconds{kBlinkHalfSeconds};
    }
}

} // namespace formhand
