#include "game/hands/player.h"

#include <cmath>

#include "engine/assets/assets.h"
#include "engine/core/world.h"
#include "engine/platform/audio.h"
#include "engine/platform/tovrin_sdk.h"
#include "engine/ui/button.h"
#include "game/flow/game_manager.h"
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
    if (_inMovement || InteractionHandler::InInteraction)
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

void Player::ShowEndScreen(const engine::Handle<engine::SceneObject>& screen, bool victory) {
    engine::SceneObject& root = *screen;
    engine::Button* button = root.GetTransform().ChildCount() > 0
                                 ? root.GetTransform().ChildObject(0).GetComponent<engine::Button>()
                                 : nullptr;
    if (!button)
        throw engine::MissingReference(root.ToString() + ": its first child carries no Button");
    // One click, one level change.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([victory] {
        GameManager::UnloadLevel();
        GameManager::LoadLevel(victory);
    });
    root.SetActive(true);
    // A finger held on the joystick would steer the hand on behind the screen.
    _movementJoystick->Release();
}

void Player::Win() {
    if (_ended)
        return;
    _ended = true;
    engine::Audio::Play("win");
    GameManager::Haptic(HapticKinds::Success);
    GameManager::SetLevelResult("won");
    ShowEndScreen(_winScreen, true);
    TovrinSDK::Analytics.GetLevel(GameManager::CurrentLevelBarId).ProgressionComplete();
}

void Player::Lose() {
    if (_ended)
        return;
    _ended = true;
    engine::Audio::Play("lose");
    GameManager::Haptic(HapticKinds::Failure);
    GameManager::SetLevelResult("lost");
    ShowEndScreen(_loseScreen, false);
    TovrinSDK::Analytics.GetLevel(GameManager::CurrentLevelBarId).ProgressionFailed();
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
