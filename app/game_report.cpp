/*
 * Gathers what a run's report says about the game: stored settings, levels, the state of play and
 * how often the hand was out of view. The constructor registers a hook that fills these sections
 * when the runtime writes its report, and optionally a subsystem that updates the view counters
 * each frame through HandInView. Levels and GameState read the current world and the game's static
 * state, so they also work without a GameReport object.
 */
#include "app/game_report.h"

#include "engine/assets/assets.h"
#include "engine/base/json_reader.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "game/cameras/play_area.h"
#include "game/duels/interaction_handler.h"
#include "game/flow/game_manager.h"
#include "game/hands/health_system.h"
#include "game/hands/player.h"

namespace app {

namespace {

// Counts, after the cameras are placed, the frames that show a live hand and those that show it outside.
class HandViewCount : public engine::Subsystem {
public:
    // Keeps references to the GameReport's counters, so that object has to outlive the frames this
    // subsystem sees.
    HandViewCount(int64_t& frames, int64_t& outside) : _frames(frames), _outside(outside) {}
    const char* Name() const override { return "hand view count"; }
    void LateFrame() override {
        // HandInView answers true when there is nothing to judge; leaving such frames out here
        // keeps them from passing as frames with a visible hand.
        if (!engine::World::HasCurrent() || !engine::World::Current().FindFirst<formhand::Player>() ||
            !engine::Camera::Main())
            return;
        ++_frames;
        if (!GameReport::HandInView())
            ++_outside;
    }

private:
    int64_t& _frames;
    int64_t& _outside;
};

} // namespace

// The hook captures `this`, so the object must stay alive and at the same address until the
// runtime has written its report.
GameReport::GameReport(engine::Runtime& runtime, bool countView) : _runtime(runtime) {
    if (countView)
        _runtime.AddSubsystem(std::make_unique<HandViewCount>(_viewFrames, _handOutside));
    _runtime.AddReportHook([this](engine::Json& report) {
        report["prefs"] = Prefs(_runtime);
        report["levels"] = Levels();
        // A state captured earlier takes precedence; otherwise the state is read at the moment of
        // the report, when the level may already be gone.
        report["game"] = _captured.is_null() ? GameState() : _captured;
        report["view"] = {{"frames", _viewFrames}, {"hand_outside", _handOutside}};
    });
}

// True also means "no evidence against it": without a world, a hand, a main camera or a drawn hand
// there is nothing that could be outside.
bool GameReport::HandInView() {
    if (!engine::World::HasCurrent())
        return true;
    engine::World& world = engine::World::Current();
    formhand::Player* player = world.FindFirst<formhand::Player>();
    const engine::Camera* camera = engine::Camera::Main();
    if (!player || !camera || !formhand::IsDrawn(player->Owner()))
        return true;
    const engine::Transform& t = camera->GetTransform();
    const engine::CameraPose pose{t.Position(), t.Rotation(), camera->FieldOfView()};
    engine::CanvasRect bounds;
    // If no bounds can be projected, the && ends there and the hand counts as outside; `bounds` is
    // read only after a successful projection.
    return formhand::ProjectedBounds(pose, player->Owner(), bounds, camera->NearClip()) &&
           formhand::Inside(bounds,
                            formhand::PlayArea(world, engine::Screen::Width(), engine::Screen::Height()));
}

// Freezes the state for the report; a second call replaces the first snapshot.
void GameReport::CaptureGameState() {
    _captured = GameState();
}

engine::Json GameReport::Levels() {
    engine::Json levels = engine::Json::array();
    for (const formhand::LevelRun& run : formhand::GameManager::LevelRuns()) {
        engine::Json entry = {{"scene", run.scene}, {"level", run.level}};
        // A level still being played has no "result" key at all, rather than an empty one.
        if (!run.result.empty())
            entry["result"] = run.result;
        levels.push_back(entry);
    }
    return levels;
}

// Without a player the same top-level keys are written, with null where there is nothing to tell,
// so a reader can rely on them. A player lacking a formation gets the form "Unknown", and one
// lacking a health system gets null hp.
engine::Json GameReport::GameState() {
    using formhand::GameManager;
    engine::Json game = {{"scene", GameManager::CurrentLevelId}, {"level", GameManager::CurrentLevelBarId}};
    formhand::Player* player =
        engine::World::HasCurrent() ? engine::World::Current().FindFirst<formhand::Player>(true) : nullptr;
    if (player) {
        const engine::Vec3 p = player->GetTransform().Position();
        formhand::HandFormationHandler* formation = player->HandFormation.Get();
        formhand::HealthSystem* health = player->GetHealthSystem();
        size_t left = 0;
        // Counts the entries that are not empty, so a list of three with one emptied gives 2.
        for (const auto& opponent : player->KeyOpponents)
            left += opponent.IsEmpty() ? 0 : 1;
        game["player"] = {{"position", {p.x, p.y, p.z}},
                          {"form", formation ? formhand::HandStateName(formation->HandState) : "Unknown"},
                          {"hp", health ? engine::Json(health->CurrentHP()) : engine::Json(nullptr)},
                          {"interaction", formhand::InteractionTypeName(player->CurremtInteraction)}};
        game["in_interaction"] = static_cast<bool>(formhand::InteractionHandler::InInteraction);
        game["key_opponents_left"] = left;
    } else {
        game["player"] = nullptr;
        game["in_interaction"] = static_cast<bool>(formhand::InteractionHandler::InInteraction);
        game["key_opponents_left"] = nullptr;
    }
    return game;
}

// Tries the cheapest source first: the settings in memory if they match the file, then three empty
// sections if there is no file, and only then the file itself.
engine::Json GameReport::Prefs(engine::Runtime& runtime) {
    engine::Json prefs = {{"int", engine::Json::object()},
                          {"float", engine::Json::object()},
                          {"string", engine::Json::object()}};
    const engine::Settings& settings = runtime.GetSettings();
    const std::filesystem::path file = settings.File();
    // Just saved and unchanged since: the file holds what is in memory, and is not read again.
    if (!file.empty() && settings.Saved())
        return settings.Sections();
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone is not mistaken for
    // a missing file and goes on to the read. The error code keeps a failed lookup from throwing.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
        return prefs;
    try {
        // Read as the next start reads it: a regular file only, never a pipe that would hold the run.
        const engine::Json stored = engine::ReadJsonText(engine::Assets::ReadWithinLimit(file, false));
        // A section that is missing or not an object keeps its empty default, so the result has
        // all three sections in any case.
        for (const char* section : {"int", "float", "string"})
            if (stored.contains(section) && stored.at(section).is_object())
                prefs[section] = stored.at(section);
    } catch (const std::exception& e) {
        // A file that cannot be read or parsed costs the report its settings, not the whole
        // report: the empty sections are returned after the warning.
        engine::Log::Warning("The stored settings in " + file.string() +
                             " could not be read for the report: " + e.what());
    }
    return prefs;
}

} // namespace app
