#include "game/hands/player.h"

#include <cmath>

#include "engine/assets/assets.h"
#include "engine/core/world.h"
#include "engine/platform/audio.h"
#include "game/hands/health_system.h"
#include "game/hands/movement_joystick.h"

namespace formhand {

namespace {
std::string CheckSpeed(const float& v) {
    return std::isfinite(v) && v >= 0 ? "" : "must be a speed of 0 or more";
}
} // namespace

void Player::Describe(engine::TypeBuilder<Player>& t) {
    t.Field("KeyOpponents", &Player::KeyOpponents)
        .Field("_winScreen", &Player::_winScreen)
        .Field("_loseScreen", &Player::_loseScreen)
        .Field("_healthSystem", &Player::_healthSystem)
        .Field("_movementJoystick", &Player::_movementJoystick)
        .Field("_jumpDistance", &Player::_jumpDistance, CheckSpeed);
}

void Player::OnCreate() {
    AbstractHand::OnCreate();
    PlayerRigidbody = GetComponent<engine::Body>();
    _blastBomb = GetComponent<engine::Bomb>();
    std::vector<std::string> missing;
    if (PlayerRigidbody.IsEmpty())
        missing.push_back("a Body on its object");
    if (_blastBomb.IsEmpty())
        missing.push_back("a Bomb on its object");
    const engine::Transform& hand = GetTransform();
    if (hand.ChildCount() == 0 || hand.ChildObject(0).GetTransform().ChildCount() == 0)
        missing.push_back("a model root (its first child) with a child of its own");
    if (_movementJoystick.IsEmpty())
        missing.push_back("_movementJoystick");
    if (_healthSystem.IsEmpty())
        missing.push_back("_healthSystem");
    if (_winScreen.IsEmpty())
        missing.push_back("_winScreen");
    if (_loseScreen.IsEmpty())
        missing.push_back("_loseScreen");
    for (size_t i = 0; i < KeyOpponents.size(); ++i)
        if (KeyOpponents[i].IsEmpty())
            missing.push_back("KeyOpponents[" + std::to_string(i) + "]");
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        throw engine::MissingReference(Owner().ToString() + ": missing " + list);
    }
    CrownKeyOpponents();
}

void Player::CrownKeyOpponents() {
    engine::Object* asset = engine::Assets::Current().Load(kCrownAsset);
    auto* crown = dynamic_cast<engine::Prefab*>(asset);
    if (!crown || !crown->Root())
        throw engine::DataError(std::string("the asset \"") + kCrownAsset +
                                (asset ? "\" is not an object template" : "\" does not exist"));
    for (const auto& opponent : KeyOpponents)
        engine::World::Current().Instantiate(*crown->Root(), &opponent->Owner(), false);
}

void Player::OnPhysicsStep() {
    if (_inMovement || InteractionState::InInteraction)
        return;
    _inMovement = true;
    const engine::Vec2 v = _movementJoystick->JoystickVector;
    if (v.x == 0.0f && v.y == 0.0f) {
        SetIdleAnimation();
        PlayerRigidbody->SetVelocity(engine::Vec3(0.0f));
    } else {
        const float d = _jumpDistance;
        engine::Transform& transform = GetTransform();
        const engine::Vec3 p = transform.Position();
        transform.LookAt({p.x + v.x * d, p.y, p.z + v.y * d}, engine::math::Up);
        PlayerRigidbody->SetVelocity({v.x * d, 0.0f, v.y * d});
        SetHopingAnimation();
    }
    _inMovement = false;
}

void Player::SetHopingAnimation() {
    if (HandFormation->HandState != HandStates::Idle)
        HandFormation->AnimationHandler->ChangeStateToHoping(true);
}

void Player::SetIdleAnimation() {
    if (HandFormation->HandState != HandStates::Idle)
        HandFormation->AnimationHandler->ChangeStateToHoping(false);
}

void Player::TakeADamage() {
    engine::Audio::Play("hit");
    _healthSystem->TakeADamage();
}

void Player::ExplodeBomb(float bombForce, float delay) {
    _blastBomb->SetStrength(bombForce);
    _blastBomb->Explode(delay);
}

HealthSystem* Player::GetHealthSystem() const {
    return _healthSystem.Get();
}

} // namespace formhand
