#pragma once
// The player's hit points (1 is full; each hit costs 0.25) and the small bar that floats 300 pixels above
// the hand on the screen. The bar is hidden while nothing happens; a hit shows it, lowers the fill by 0.1
// three times 0.01 s apart, settles it on the hit points and hides it 1 s later. A hit that leaves 0.1 or
// less loses the level (the fourth, and any after it). A hit during a running display restarts it from the
// new hit points. Each hit is marked in the trace ("hit").

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"

namespace formhand {

class Player;

class HealthSystem : public engine::Component {
public:
    static constexpr float kDamage = 0.25f;
    static constexpr float kLoseThreshold = 0.1f;
    static constexpr float kDipStep = 0.1f;
    static constexpr float kDipStepSeconds = 0.01f;
    static constexpr float kShowSeconds = 1.0f;
    static constexpr float kBarHeightPixels = 300.0f;
    static void Describe(engine::TypeBuilder<HealthSystem>& t);
    void OnCreate() override;
    void OnFrame() override;

    void TakeADamage();
    // A new bar routine, not started.
    engine::Routine DamageRoutine();
    void ShowHPBar();
    void HideHPBar();

    float CurrentHP() const { return _currentHP; }
    bool IsShown() const { return _show; }

private:
    void SetImagesEnabled(bool enabled);

    engine::Handle<engine::Image> _hpBeckground;
    engine::Handle<engine::Image> _hpMask;
    engine::Handle<engine::Image> _hpPointer;
    engine::RoutineId _damageRoutine = 0;
    float _currentHP = 1.0f;
    engine::Handle<Player> _player;
    bool _show = false;
};

} // namespace formhand
