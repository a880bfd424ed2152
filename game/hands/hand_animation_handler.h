#pragma once
// The only code that talks to a hand's animation controller. It turns requests (show a form, hop, strike,
// get hit, grab, slide through a slit, freeze) into the controller's eight bool parameters, addressed by ids
// hashed from their names when the component is created.
//
// Attack and TakeDamage are pulses: the parameter goes true and a delayed call (real time, never cancelled)
// clears it 1 s later. Each pulse schedules its own clearing, so after several pulses the parameter goes
// false 1 s after the first of them.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace formhand {

class HandAnimationHandler : public engine::Component {
public:
    static constexpr float kPulseSeconds = 1.0f;
    static void Describe(engine::TypeBuilder<HandAnimationHandler>& t);
    void OnCreate() override;

    // Exactly one of "idle", "rock", "paper" and "scissors" is true after each of these.
    void ChangeStateToIdle();
    void ChangeStateToRock();
    void ChangeStateToPaper();
    void ChangeStateToScissors();
    void ChangeStateToHoping(bool active);
    void Attack();
    void TakeDamage();
    void PaperGrab();
    void PaperRelease();
    void PaperPass(bool pass);
    // Freezes the pose for the rest of the hand's life.
    void DisableAnimator();

    engine::Animator* GetAnimator() const { return _animator.Get(); }

private:
    void Set(int id, bool value);
    void Pulse(int id);
    // Three form parameters false, in the order given, then the fourth true.
    void SetForm(int first, int second, int third, int on);

    engine::Handle<engine::Animator> _animator;
    int32_t _idle = 0;
    int32_t _rock = 0;
    int32_t _raper = 0;
    int32_t _scissors = 0;
    int32_t _hoping = 0;
    int32_t _attack = 0;
    int32_t _paper_Pass = 0;
    int32_t _take_Damage = 0;
};

} // namespace formhand
