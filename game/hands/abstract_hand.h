#pragma once
// The base of every hand (the player's and the opponents'): its form handler and its attack effects. An
// attack effect shows the hit (rock), wrap (paper) or cut (scissors) object for 0.5 s of game time; a new
// one stops the one before and hides all three first. An idle hand has no attack effect.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/routine/routine.h"
#include "game/hands/hand_formation_handler.h"

namespace formhand {

class AbstractHand : public engine::Component {
public:
    static constexpr float kAttackEffectSeconds = 0.5f;
    static void Describe(engine::TypeBuilder<AbstractHand>& t);
    void OnCreate() override;

    void PlayAttackVFX();
    // A new routine that shows `vfx`, waits 0.5 s and hides it; not started.
    engine::Routine PlayVFX(engine::Handle<engine::SceneObject> vfx);

    engine::Handle<HandFormationHandler> HandFormation;

protected:
    engine::Handle<engine::SceneObject> _hitParticle;
    engine::Handle<engine::SceneObject> _cutParticle;
    engine::Handle<engine::SceneObject> _wrapParticles;
    engine::RoutineId _vfxRoutine = 0;
};

} // namespace formhand
