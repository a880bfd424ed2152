/*
 * Writes requests for a hand's poses and moves as bool parameters of its Animator. OnCreate must
 * run first, as it computes the ids that the setters use. Forms go through SetForm, strikes and
 * hits through Pulse, and lasting states through Set, which leaves it to the caller to switch them
 * off.
 */
#include "game/hands/hand_animation_handler.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"

namespace formhand {

using engine::Animator;

void HandAnimationHandler::Describe(engine::TypeBuilder<HandAnimationHandler>& t) {
    t.Field("_animator", &HandAnimationHandler::_animator);
}

void HandAnimationHandler::OnCreate() {
    // These strings must match the parameter names in the animation controller, spelling included.
    _idle = Animator::StringToHash("idle");
    _rock = Animator::StringToHash("rock");
    _raper = Animator::StringToHash("paper");
    _scissors = Animator::StringToHash("scissors");
    _hoping = Animator::StringToHash("hoping");
    _attack = Animator::StringToHash("attack");
    _paper_Pass = Animator::StringToHash("paper_pass");
    _take_Damage = Animator::StringToHash("take_damage");
    if (_animator.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": _animator is not set");
}

void HandAnimationHandler::Set(int id, bool value) {
    _animator->SetBool(id, value);
}

void HandAnimationHandler::Pulse(int id) {
    Set(id, true);
    // The delayed call outlives this method and perhaps the hand, so it holds a handle instead of
    // a bare pointer and checks the animator too.
    engine::Handle<HandAnimationHandler> self(this);
    engine::TweenManager::Current().DelayedCall(kPulseSeconds, [self, id] {
        if (HandAnimationHandler* h = self.Get(); h && h->_animator)
            h->Set(id, false);
    });
}

// Clearing comes first, so that the new form is never true beside an old one. Callers must pass
// all three other forms, since one left out would stay true.
void HandAnimationHandler::SetForm(int first, int second, int third, int on) {
    Set(first, false);
    Set(second, false);
    Set(third, false);
    Set(on, true);
}

void HandAnimationHandler::ChangeStateToIdle() {
    SetForm(_rock, _raper, _scissors, _idle);
}

void HandAnimationHandler::ChangeStateToRock() {
    SetForm(_scissors, _raper, _idle, _rock);
}

void HandAnimationHandler::ChangeStateToPaper() {
    SetForm(_rock, _scissors, _idle, _raper);
}

void HandAnimationHandler::ChangeStateToScissors() {
    SetForm(_rock, _raper, _idle, _scissors);
}

void HandAnimationHandler::ChangeStateToHoping(bool active) {
    Set(_hoping, active);
}

void HandAnimationHandler::Attack() {
    Pulse(_attack);
}

void HandAnimationHandler::TakeDamage() {
    Pulse(_take_Damage);
}

// Uses the same parameter as Attack but schedules no clearing. It stays true until PaperRelease,
// or until the clearing of an Attack made less than a second before.
void HandAnimationHandler::PaperGrab() {
    Set(_attack, true);
}

void HandAnimationHandler::PaperRelease() {
    Set(_attack, false);
}

void HandAnimationHandler::PaperPass(bool pass) {
    Set(_paper_Pass, pass);
}

void HandAnimationHandler::DisableAnimator() {
    _animator->SetEnabled(false);
}

} // namespace formhand
