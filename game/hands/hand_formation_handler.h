#pragma once
// Holds a hand's form and switches it. ChangeHandState is the form change the game uses: refused while an
// encounter plays (InInteraction), it stores the form, sets the animation parameters,
// tints the hand and shows the form's effect for 1 s (a real-time delayed hide, never cancelled). The idle
// form has no effect, and a colour only when the hand's ColorChanger has a palette. Each accepted change is
// marked in the trace ("form change").
//
// ChangeHandToRock and its siblings show a form without storing it.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_animation_handler.h"
#include "game/hands/hand_states.h"

namespace formhand {

class HandFormationHandler : public engine::Component {
public:
    static constexpr float kEffectSeconds = 1.0f;
    static void Describe(engine::TypeBuilder<HandFormationHandler>& t);
    void OnCreate() override;

    void ChangeHandState(HandStates handState);
    void ChangeHandToIdle();
    void ChangeHandToRock();
    void ChangeHandToPaper();
    void ChangeHandToScissors();

    HandStates HandState = HandStates::Idle;
    engine::Handle<HandAnimationHandler> AnimationHandler;
    // Optional: without it form changes do not tint.
    engine::Handle<formhand::ColorChanger> ColorChanger;

private:
    // The animation call, the colour call (when tinted) and the effect of one form.
    void ShowForm(void (HandAnimationHandler::*animate)(), void (formhand::ColorChanger::*tint)(),
                  const engine::Handle<engine::SceneObject>& effect);
    void ShowEffect(const engine::Handle<engine::SceneObject>& effect);

    engine::Handle<engine::SceneObject> _rockVFX;
    engine::Handle<engine::SceneObject> _paperVFX;
    engine::Handle<engine::SceneObject> _scissorsVFX;
};

} // namespace formhand
