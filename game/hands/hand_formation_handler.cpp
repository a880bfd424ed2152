/*
 * Switches a hand between its forms and makes the change seen and heard. ChangeHandState is the
 * guarded way in: it stores the form, then calls the ChangeHandTo method that drives the
 * animation, the optional tint and the effect object. Rock, paper and scissors share ShowForm and
 * differ only in the member functions and the effect they pass. The stored HandState is also what
 * attack effects and strike sounds go by.
 */
#include "game/hands/hand_formation_handler.h"

#include "engine/diag/trace.h"
#include "engine/platform/audio.h"
#include "engine/tween/tween.h"
#include "game/hands/interaction_state.h"

namespace formhand {

const char* HandStateName(HandStates state) {
    switch (state) {
    case HandStates::Idle:
        return "Idle";
    case HandStates::Rock:
        return "Rock";
    case HandStates::Paper:
        return "Paper";
    case HandStates::Scissors:
        return "Scissors";
    }
    return "Unknown";
}

namespace {
// Describe attaches this check to the HandState field. The enumeration's underlying type can hold
// any 32-bit number, so the range is tested on the integer: 3 passes, while 4 and -1 get the
// message.
std::string CheckForm(const HandStates& state) {
    const auto v = static_cast<int32_t>(state);
    return v >= 0 && v <= 3 ? "" : "must be 0 (Idle), 1 (Rock), 2 (Paper) or 3 (Scissors)";
}
} // namespace

void HandFormationHandler::Describe(engine::TypeBuilder<HandFormationHandler>& t) {
    t.Field("HandState", &HandFormationHandler::HandState, CheckForm)
        .Field("AnimationHandler", &HandFormationHandler::AnimationHandler)
        .Field("ColorChanger", &HandFormationHandler::ColorChanger)
        .Field("_rockVFX", &HandFormationHandler::_rockVFX)
        .Field("_paperVFX", &HandFormationHandler::_paperVFX)
        .Field("_scissorsVFX", &HandFormationHandler::_scissorsVFX);
}

void HandFormationHandler::OnCreate() {
    // Every form change goes through the animation handler without testing it, so it is required
    // here, while the tint and the effects are tested where they are used.
    if (AnimationHandler.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": AnimationHandler is not set");
}

void HandFormationHandler::ChangeHandState(HandStates handState) {
    // Comes before everything else, so a refused change makes no sound or trace mark and leaves
    // the stored form alone.
    if (InteractionState::InInteraction)
        return;
    // A hand that takes on a new fist, palm or pair of fingers sounds it; the same form again is silent.
    if (handState != HandState && handState != HandStates::Idle)
        engine::Audio::Play("form_change");
    // Stored after the sound test, which needs the previous form. Choosing the same form again
    // skips only the sound: the mark, animation, tint and effect are repeated.
    HandState = handState;
    engine::Trace::Current().Instant("form change", "hands",
                                     {{"hand", Name()}, {"form", HandStateName(handState)}});
    switch (handState) {
    case HandStates::Rock:
        ChangeHandToRock();
        break;
    case HandStates::Paper:
        ChangeHandToPaper();
        break;
    case HandStates::Scissors:
        ChangeHandToScissors();
        break;
    default:
        ChangeHandToIdle();
        break;
    }
}

void HandFormationHandler::ChangeHandToIdle() {
    AnimationHandler->ChangeStateToIdle();
    if (ColorChanger)
        ColorChanger->ChangeColorToIdle();
}

void HandFormationHandler::ChangeHandToRock() {
    // The field ColorChanger has the same name as its class. Before "::" the language looks only
    // for types and namespaces, so this means the class, whereas the plain name in ShowForm means
    // the field.
    ShowForm(&HandAnimationHandler::ChangeStateToRock, &ColorChanger::ChangeColorToRock, _rockVFX);
}

void HandFormationHandler::ChangeHandToPaper() {
    ShowForm(&HandAnimationHandler::ChangeStateToPaper, &ColorChanger::ChangeColorToPaper, _paperVFX);
}

void HandFormationHandler::ChangeHandToScissors() {
    ShowForm(&HandAnimationHandler::ChangeStateToScissors, &ColorChanger::ChangeColorToScissors,
             _scissorsVFX);
}

void HandFormationHandler::ShowForm(void (HandAnimationHandler::*animate)(),
                                    void (formhand::ColorChanger::*tint)(),
                                    const engine::Handle<engine::SceneObject>& effect) {
    ((*AnimationHandler).*animate)();
    if (ColorChanger)
        ((*ColorChanger).*tint)();
    ShowEffect(effect);
}

void HandFormationHandler::ShowEffect(const engine::Handle<engine::SceneObject>& effect) {
    if (!effect)
        return;
    effect->SetActive(true);
    // The handle is captured by copy and resolved when the call runs, so an effect that has gone
    // by then is left alone. Each showing schedules its own hide: shown at 0 s and again at 0.6 s,
    // the effect goes off at 1 s.
    engine::TweenManager::Current().DelayedCall(kEffectSeconds, [effect] {
        if (engine::SceneObject* o = effect.Get())
            o->SetActive(false);
    });
}

} // namespace formhand
