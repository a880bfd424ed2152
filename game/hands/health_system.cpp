/*
 * Keeps the player's hit points and runs the bar that shows a loss. TakeADamage changes the number
 * and reports a lost level to the Player, then starts DamageRoutine, which only draws. The _show
 * flag links that routine to OnFrame, which moves the bar with the hand while it is set.
 */
#include "game/hands/health_system.h"

#include "engine/core/world.h"
#include "engine/diag/trace.h"
#include "engine/render/camera.h"
#include "game/hands/player.h"

namespace formhand {

void HealthSystem::Describe(engine::TypeBuilder<HealthSystem>& t) {
    t.Field("_hpBeckground", &HealthSystem::_hpBeckground)
        .Field("_hpMask", &HealthSystem::_hpMask)
        .Field("_hpPointer", &HealthSystem::_hpPointer);
}

void HealthSystem::OnCreate() {
    if (_hpBeckground.IsEmpty() || _hpMask.IsEmpty() || _hpPointer.IsEmpty())
        throw engine::MissingReference(Owner().ToString() +
                                       ": _hpBeckground, _hpMask and _hpPointer must be set");
    // Runs after the check above because it uses all three images.
    HideHPBar();
    _player = engine::World::Current().FindFirst<Player>();
    if (_player.IsEmpty())
        throw engine::MissingReference(Owner().ToString() + ": no Player in the loaded scenes");
}

void HealthSystem::OnFrame() {
    if (!_show)
        return;
    const engine::Camera* camera = engine::Camera::Main();
    // Without a main camera the bar stays where it was last placed.
    if (!camera)
        return;
    const engine::Vec3 s = camera->WorldToScreenPoint(_player->GetTransform().Position());
    GetTransform().SetPosition({s.x, s.y + kBarHeightPixels, 0.0f});
}

void HealthSystem::TakeADamage() {
    _currentHP -= kDamage;
    engine::Trace::Current().Instant("hit", "hands", {{"hp", _currentHP}});
    // The hit points run 0.75, 0.5, 0.25, 0, and only the last of these is within the threshold.
    if (_currentHP <= kLoseThreshold)
        _player->Lose();
    if (_damageRoutine != 0) {
        StopRoutine(_damageRoutine);
        _damageRoutine = 0;
        // The stopped routine may have left the fill between two steps, so the new one starts from
        // a known value.
        _hpPointer->SetFillAmount(_currentHP);
    }
    _damageRoutine = StartRoutine(DamageRoutine());
}

engine::Routine HealthSystem::DamageRoutine() {
    ShowHPBar();
    // Three steps: the counter runs 0, 0.1, 0.2 while below the cost of a hit.
    for (float i = 0.0f; i < kDamage; i += kDipStep) {
        _hpPointer->SetFillAmount(_hpPointer->FillAmount() - kDipStep);
        co_await engine::WaitSeconds{kDipStepSeconds};
    }
    // The steps take off 0.3 but a hit costs 0.25: from 1 the fill dips to 0.7 and is set here to
    // 0.75.
    _hpPointer->SetFillAmount(_currentHP);
    co_await engine::WaitSeconds{kShowSeconds};
    HideHPBar();
}

void HealthSystem::SetImagesEnabled(bool enabled) {
    _hpBeckground->SetEnabled(enabled);
    _hpMask->SetEnabled(enabled);
    _hpPointer->SetEnabled(enabled);
}

void HealthSystem::ShowHPBar() {
    SetImagesEnabled(true);
    _show = true;
}

void HealthSystem::HideHPBar() {
    SetImagesEnabled(false);
    _show = false;
}

} // namespace formhand
