/*
 * Keeps one current colour for a hand and paints it on the model's renderers, with a passing
 * damage tint over it. Form changes go through SetFormColor, which records the colour as well as
 * painting it. The blink calls Paint directly, so _currentColor still holds the colour to return
 * to. FormColor decides at each request whether a form's colour comes from the palette or from the
 * fields.
 */
#include "game/hands/color_changer.h"

#include "engine/core/scene_object.h"

namespace formhand {

void ColorChanger::Describe(engine::TypeBuilder<ColorChanger>& t) {
    t.Field("_objectRenderer", &ColorChanger::_objectRenderer)
        .Field("_otherRenderers", &ColorChanger::_otherRenderers)
        .Field("_palette", &ColorChanger::_palette)
        .Field("_rockColor", &ColorChanger::_rockColor)
        .Field("_paperColor", &ColorChanger::_paperColor)
        .Field("_scissorsColor", &ColorChanger::_scissorsColor)
        .Field("_damageColor", &ColorChanger::_damageColor);
}

void ColorChanger::OnCreate() {
    const engine::Palette* palette = _palette.Get();
    if (!palette)
        return;
    // The colour fields start out default-constructed like this one, so a field still equal to it
    // counts as left out.
    const engine::Color unset;
    if (!(_rockColor == unset && _paperColor == unset && _scissorsColor == unset))
        throw engine::DataError(Owner().ToString() +
                                ": ColorChanger takes its form colours from _palette; leave out _rockColor, "
                                "_paperColor and _scissorsColor");
    for (HandStates form : {HandStates::Idle, HandStates::Rock, HandStates::Paper, HandStates::Scissors})
        palette->Get(PaletteKey(form)); // a palette without a form's colour fails here, naming it
    // A hand that showed a form before this (its hand's creation came first) keeps it.
    if (_currentColor == unset)
        ChangeColorToIdle();
}

const char* ColorChanger::PaletteKey(HandStates form) {
    switch (form) {
    case HandStates::Rock:
        return "rock";
    case HandStates::Paper:
        return "paper";
    case HandStates::Scissors:
        return "scissors";
    case HandStates::Idle:
        break;
    }
    // Idle shares this return with values outside the enumeration.
    return "idle";
}

engine::Color ColorChanger::FormColor(HandStates form) const {
    if (const engine::Palette* palette = _palette.Get())
        return palette->Get(PaletteKey(form));
    switch (form) {
    case HandStates::Rock:
        return _rockColor;
    case HandStates::Paper:
        return _paperColor;
    case HandStates::Scissors:
        return _scissorsColor;
    case HandStates::Idle:
        break;
    }
    return _currentColor;
}

void ColorChanger::ChangeColorToIdle() {
    // Without this test, a hand with no palette would have its current colour painted again, which
    // would cut a damage tint short.
    if (_palette)
        SetFormColor(FormColor(HandStates::Idle));
}

void ColorChanger::Paint(const engine::Color& color) {
    _objectRenderer->SetColor(color);
    for (const auto& renderer : _otherRenderers)
        if (renderer)
            renderer->SetColor(color);
}

// Paints at once, even in the middle of a blink, and the blink's later returns use the recorded
// colour.
void ColorChanger::SetFormColor(const engine::Color& color) {
    _currentColor = color;
    Paint(color);
}

void ColorChanger::ColoringWhileDamageTaking(float seconds) {
    // A blink stopped in its damage half would leave that tint on the model, so the form colour is
    // painted back first.
    if (_damageRoutine != 0) {
        StopRoutine(_damageRoutine);
        _damageRoutine = 0;
        Paint(_currentColor);
    }
    _damageRoutine = StartRoutine(DamageColoring(seconds));
}

engine::Routine ColorChanger::DamageColoring(float seconds) {
    // The test includes the end value and precedes a whole blink: 1.0 s runs i = 0, 0.4 and 0.8,
    // three blinks over 1.2 s, and 0 s still gives one.
    for (float i = 0.0f; i <= seconds; i += 2 * kBlinkHalfSeconds) {
        Paint(_damageColor);
        co_await engine::WaitSeconds{kBlinkHalfSeconds};
        Paint(_currentColor);
        co_await engine::WaitSeconds{kBlinkHalfSeconds};
    }
}

} // namespace formhand
