#pragma once
// A tutorial hand of a level: it shows the form of its HandFormation and removes its whole object as soon as
// the player's hand enters its trigger holding that same form. It never changes the player's form; a player
// in another form passes through it, and only a new entry after a form change removes it.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "game/hands/hand_formation_handler.h"

namespace formhand {

class HandTuto : public engine::Component {
public:
    // Created after the animation controllers, which start from their defaults, so the form it shows stays.
    static constexpr int ExecutionOrder = engine::Animator::ExecutionOrder + 1;
    static void Describe(engine::TypeBuilder<HandTuto>& t);
    void OnCreate() override;
    void OnTriggerEntered(engine::Collider& other) override;

    engine::Handle<HandFormationHandler> HandFormation;
};

} // namespace formhand
