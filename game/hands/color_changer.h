#pragma once
// Tints a hand's model: each form has its colour, and a hurt hand blinks between the damage colour and its
// form colour. The tint goes to the renderer's own copy of its material, so other hands keep theirs.
//
// With a `_palette` the form colours are the palette's "idle", "rock", "paper" and "scissors", the same that
// the form buttons and the broken pieces take, and the hand shows the idle colour until its first form
// colour; the colour fields are then left out of the data. Without one, the three colour fields give them and
// the idle form has no colour of its own (the hand keeps the tint of its previous form).
//
// The blink: while i <= seconds (i from 0 in steps of 0.4): damage colour, 0.2 s, form colour, 0.2 s. With
// 1.5 s that is four blinks over 1.6 s. The form colour is read at each return, so a form change during a
// blink shows at the next return. A new blink request restores the form colour and starts over.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/palette.h"
#include "engine/routine/routine.h"
#include "game/hands/hand_states.h"

namespace formhand {

class ColorChanger : public engine::Component {
public:
    static constexpr float kBlinkHalfSeconds = 0.2f;
    static void Describe(engine::TypeBuilder<ColorChanger>& t);
    void OnCreate() override;

    void ChangeColorToRock() { SetFormColor(FormColor(HandStates::Rock)); }
    void ChangeColorToPaper() { SetFormColor(FormColor(HandStates::Paper)); }
    void ChangeColorToScissors() { SetFormColor(FormColor(HandStates::Scissors)); }
    // The idle colour of the palette; without a palette nothing changes.
    void ChangeColorToIdle();
    void ColoringWhileDamageTaking(float seconds);
    // A new blink routine, not started.
    engine::Routine DamageColoring(float seconds);

    engine::Color CurrentColor() const { return _currentColor; }
    // The colour of a form; for Idle without a palette, the colour the hand has now.
    engine::Color FormColor(HandStates form) const;
    // The palette name of a form's colour: "idle", "rock", "paper", "scissors".
    static const char* PaletteKey(HandStates form);

private:
    void SetFormColor(const engine::Color& color);
    // The tint of the model: `_objectRenderer` and the other renderers of the same model.
    void Paint(const engine::Color& color);

    engine::Handle<engine::MeshRenderer> _objectRenderer;
    std::vector<engine::Handle<engine::MeshRenderer>> _otherRenderers;
    engine::Handle<engine::Palette> _palette;
    engine::Color _rockColor;
    engine::Color _paperColor;
    engine::Color _scissorsColor;
    engine::Color _damageColor;
    engine::Color _currentColor{0, 0, 0, 0};
    engine::RoutineId _damageRoutine = 0;
};

} // namespace formhand
