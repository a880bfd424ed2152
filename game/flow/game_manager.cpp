#include "game/flow/game_manager.h"

#include <limits>

#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/tovrin_sdk.h"
#include "engine/runtime.h"
#include "game/flow/hint.h"
#include "game/flow/level_number_text.h"
#include "game/flow/ui_controller.h"
#include "game/hands/interaction_state.h"

namespace formhand {

engine::Handle<engine::Text> GameManager::LevelText;
int32_t GameManager::CurrentLevelId = 0;
int32_t GameManager::CurrentLevelBarId = 1;
int32_t GameManager::_prewLevelId = 0;
int32_t GameManager::_startScene = -1;
bool GameManager::_keepProgress = false;
int32_t GameManager::_levelCount = 0;
bool GameManager::_campaingDone = false;
std::vector<LevelRun> GameManager::_levelRuns;

namespace {

// The displayed number only grows, and stays at the top of its range once there.
int32_t NextLevelBar(int32_t levelBar) {
    return levelBar < std::numeric_limits<int32_t>::max() ? levelBar + 1 : levelBar;
}

// A stored integer, or the default when it is absent; a value stored as another type reads as absent.
int StoredInt(const std::string& key, int defaultValue) {
    engine::Settings& settings = engine::Runtime::Current().GetSettings();
    if (!settings.HasKey(key))
        return defaultValue;
    // An int reads the same whatever the default; another type gives back the default each time.
    if (settings.GetInt(key, 0) != settings.GetInt(key, 1)) {
        engine::Log::Warning("The stored setting \"" + key +
                             "\" is not a whole number; reading it as absent");
        return defaultValue;
    }
    return settings.GetInt(key, defaultValue);
}

} // namespace

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
    t.Field("_levelText", &GameManager::_levelText);
}

void GameManager::OnCreate() {
    engine::GameTime().targetFrameRate = 60;
    _levelCount = engine::Runtime::Current().GetScenes().SceneCountInBuild() - 1;
    LevelText = _levelText;
    engine::Log::Message("Level count " + std::to_string(_levelCount));
}

void GameManager::OnFirstFrame() {
    CurrentLevelId = _startScene >= 0 ? _startScene : StoredInt(kLevelKey, 0);
    CurrentLevelBarId = StoredInt(kLevelBarKey, 1);
    ShowLevelNumber();
    engine::Log::Message("CurrentLevelId " + std::to_string(CurrentLevelId));
    _campaingDone = StoredInt(kCampaignDoneKey, 0) != 0;
    LoadLevel(false);
}

void GameManager::LoadLevel(bool victory) {
    engine::Settings& settings = engine::Runtime::Current().GetSettings();
    if (!_campaingDone) {
        if (victory) {
            CurrentLevelId += 1;
            CurrentLevelBarId = NextLevelBar(CurrentLevelBarId);
        }
        if (CurrentLevelId < 0) {
            // No scene has a number below 0: the first pass starts again at its beginning, and the mended
            // number is stored below.
            engine::Log::Warning("The stored level " + std::to_string(CurrentLevelId) +
                                 " is not a level scene; playing scene 0");
            CurrentLevelId = 0;
        } else if (CurrentLevelId >= _levelCount) {
            if (!_keepProgress)
                settings.SetInt(kCampaignDoneKey, 1);
            _campaingDone = true;
            CurrentLevelId = 1;
        }
    } else if (victory) {
        CurrentLevelId += 1;
        CurrentLevelBarId = NextLevelBar(CurrentLevelBarId);
        if (CurrentLevelId >= _levelCount)
            CurrentLevelId = 1;
    } else if (CurrentLevelId >= _levelCount || CurrentLevelId < 0) {
        // A stored scene number that a smaller build no longer holds starts the campaign's loop again.
        engine::Log::Warning("Scene " + std::to_string(CurrentLevelId) +
                             " is not in the build; playing scene 1");
        CurrentLevelId = 1;
    }
    _prewLevelId = CurrentLevelId;
    engine::Log::Message("CurrentLevelId " + std::to_string(CurrentLevelId));
    ShowLevelNumber();
    if (!_keepProgress) {
        settings.SetInt(kLevelBarKey, CurrentLevelBarId);
        settings.SetInt(kLevelKey, CurrentLevelId);
    }
    settings.Save();
    TovrinSDK::Analytics.GetLevel(CurrentLevelBarId).ProgressionStart();
    _levelRuns.push_back({CurrentLevelId, CurrentLevelBarId, ""});
    engine::Runtime::Current().GetScenes().LoadSceneAsync(LevelSceneName(CurrentLevelId));
}

void GameManager::UnloadLevel() {
    if (!_levelRuns.empty() && _levelRuns.back().result.empty())
        _levelRuns.back().result = "left";
    engine::Runtime::Current().GetScenes().UnloadScene(LevelSceneName(_prewLevelId));
    // The freeze belongs to an encounter of the level just gone (a won duel holds it 0.25 s past the win
    // screen): the next level starts free, its hands showing their forms.
    InteractionState::ChangeInteractionState(false);
}

void GameManager::PlayFromScene(int sceneNumber) {
    _startScene = sceneNumber;
    _keepProgress = true;
}

void GameManager::ReloadLevel() {
    UnloadLevel();
    _levelRuns.push_back({CurrentLevelId, CurrentLevelBarId, ""});
    engine::Runtime::Current().GetScenes().LoadSceneAsync(LevelSceneName(_prewLevelId));
}

void GameManager::Haptic(int haptic) {
    engine::Haptics::Play(haptic);
}

std::string GameManager::LevelSceneName(int sceneNumber) {
    return kLevelScenePrefix + std::to_string(sceneNumber);
}

void GameManager::SetLevelResult(const std::string& result) {
    if (!_levelRuns.empty())
        _levelRuns.back().result = result;
}

void GameManager::ShowLevelNumber() {
    if (engine::Text* label = LevelText.Get())
        label->SetText(std::to_string(CurrentLevelBarId));
}

void GameManager::ResetStatics() {
    LevelText = {};
    CurrentLevelId = 0;
    CurrentLevelBarId = 1;
    _prewLevelId = 0;
    _levelCount = 0;
    _startScene = -1;
    _keepProgress = false;
    _campaingDone = false;
    _levelRuns.clear();
}

void RegisterFlowTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<GameManager, engine::Component>("Formhand.Game.GameManager", "Formhand.Game");
    registry.Register<LevelManager, engine::Component>("Formhand.Game.LevelManager", "Formhand.Game");
    registry.Register<UIController, engine::Component>("Formhand.Game.UIController", "Formhand.Game");
    registry.Register<LevelNumberText, engine::Component>("Formhand.Game.LevelNumberText", "Formhand.Game");
    registry.Register<Hint, engine::Component>("Formhand.Game.Hint", "Formhand.Game");
    registry.Register<HintBoard, engine::Component>("Formhand.Game.HintBoard", "Formhand.Game");
    engine::StaticState::Register("GameManager", [] { GameManager::ResetStatics(); });
}

} // namespace formhand
