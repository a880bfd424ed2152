#pragma once
// The game's progress, owned by the GameManager of the persistent main scene. Two numbers are kept apart:
// the scene number of the level being played (the level scene is "Lvl_" followed by it) and the level number
// the player sees, which only ever grows. Both are stored in the settings ("level", "levelBar", with
// "campaingDone" once every level scene was played) before each level scene load, so quitting mid-level
// resumes that level. After the first pass through the campaign play wraps to scene 1, never to scene 0.
//
//     GameManager::UnloadLevel();    // the win screen's button
//     GameManager::LoadLevel(true);  // next scene, next displayed number, saved, reported, loading

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace formhand {

// Integer kinds of the haptic feedback service that the game plays.
struct HapticKinds {
    static constexpr int Success = 1;
    static constexpr int Failure = 3;
    static constexpr int LightImpact = 4;
    static constexpr int MediumImpact = 5;
    static constexpr int SoftImpact = 8;
};

// One level load, for the report: the result is "won", "lost", "left", or empty while it plays.
struct LevelRun {
    int scene = 0;
    int level = 0;
    std::string result;
};

class GameManager : public engine::Component {
public:
    static constexpr const char* kLevelKey = "level";
    static constexpr const char* kLevelBarKey = "levelBar";
    static constexpr const char* kCampaignDoneKey = "campaingDone";
    static constexpr const char* kLevelScenePrefix = "Lvl_";

    static void Describe(engine::TypeBuilder<GameManager>& t);
    void OnCreate() override;
    void OnFirstFrame() override;

    // Chooses the level (the next one after a victory), saves progress, updates the label, reports the level
    // start and starts loading its scene additively.
    static void LoadLevel(bool victory);
    // Unloads the level scene loaded last, at once, and with it the freeze of its encounters.
    static void UnloadLevel();
    // Plays from level scene `sceneNumber` instead of the stored one, and leaves the stored progress as it
    // was for the rest of the run. Call before the main scene's first frame.
    static void PlayFromScene(int sceneNumber);
    // Unloads the level being played and loads it again from its file; the progress stays.
    static void ReloadLevel();
    // Plays one haptic pulse of that kind (HapticKinds).
    static void Haptic(int haptic);

    // "Lvl_" followed by the scene number.
    static std::string LevelSceneName(int sceneNumber);
    static int PrewLevelId() { return _prewLevelId; }
    static int LevelCount() { return _levelCount; }
    static bool CampaingDone() { return _campaingDone; }
    // Marks the level being played as won or lost (the win and lose screens), for the report.
    static void SetLevelResult(const std::string& result);
    static const std::vector<LevelRun>& LevelRuns() { return _levelRuns; }
    // The start values of every static field.
    static void ResetStatics();

    static engine::Handle<engine::Text> LevelText;
    static int32_t CurrentLevelId;
    static int32_t CurrentLevelBarId;

private:
    static void ShowLevelNumber();

    engine::Handle<engine::Text> _levelText;

    static int32_t _prewLevelId;
    static int32_t _startScene; // negative: the stored scene
    static bool _keepProgress;
    static int32_t _levelCount;
    static bool _campaingDone;
    static std::vector<LevelRun> _levelRuns;
};

// A component with no behaviour, kept for the scenes that carry it.
class LevelManager : public engine::Component {};

void RegisterFlowTypes();

} // namespace formhand
