// How a level ends: the player's Win and Lose, defined here beside the level progression they drive (the
// pulse, the screen whose button loads the next level or the same one again, the report), so that the
// hands do not reach up to the game flow.
#include "engine/platform/audio.h"
#include "engine/platform/tovrin_sdk.h"
#include "engine/ui/button.h"
#include "game/flow/game_manager.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"

namespace formhand {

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

} // namespace formhand
