/*
 * Plays the short effect that goes with a hand's current form. PlayAttackVFX ends an earlier run,
 * picks an object by form and starts PlayVFX on it, keeping the routine's id in _vfxRoutine for
 * the next call. The form is read through HandFormation, which OnCreate therefore requires.
 */
#include "game/hands/abstract_hand.h"

namespace formhand {

void AbstractHand::Describe(engine::TypeBuilder<AbstractHand>& t) {
    t.Field("HandFormation", &AbstractHand::HandFormation)
        .Field("_hitParticle", &AbstractHand::_hitParticle)
        .Field("_cutParticle", &AbstractHand::_cutParticle)
        .Field("_wrapParticles", &AbstractHand::_wrapParticles);
}

void AbstractHand::OnCreate() {
    if (HandFormation.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": HandFormation is not set");
}

void AbstractHand::PlayAttackVFX() {
    // A routine that ends by itself leaves its id here, so nonzero means started, not still
    // running. A stopped routine never reaches its own hide, so the objects are hidden here.
    if (_vfxRoutine != 0) {
        StopRoutine(_vfxRoutine);
        _vfxRoutine = 0;
        for (const auto* effect : {&_hitParticle, &_cutParticle, &_wrapParticles})
            if (*effect)
                (*effect)->SetActive(false);
    }
    engine::Handle<engine::SceneObject> effect;
    switch (HandFormation->HandState) {
    case HandStates::Rock:
        effect = _hitParticle;
        break;
    case HandStates::Paper:
        effect = _wrapParticles;
        break;
    case HandStates::Scissors:
        effect = _cutParticle;
        break;
    default:
        return;
    }
    if (effect.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": the attack effect of the " +
                                       HandStateName(HandFormation->HandState) + " form is not set");
    _vfxRoutine = StartRoutine(PlayVFX(effect));
}

engine::Routine AbstractHand::PlayVFX(engine::Handle<engine::SceneObject> vfx) {
    vfx->SetActive(true);
    co_await engine::WaitSeconds{kAttackEffectSeconds};
    // The object may have gone during the wait, so the handle is resolved again.
    if (engine::SceneObject* o = vfx.Get())
        o->SetActive(false);
}

} // namespace formhand
