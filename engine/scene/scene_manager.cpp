/*
 * Keeps the list of scene names that may be loaded and turns requests for them into scenes in the
 * world. The list has to be read first, since a queued request is checked against it and refused
 * when the name is absent. Accepted names wait in a queue until the pending loads are processed,
 * and each then goes through the same immediate load that can be called directly. Unloading skips
 * the queue and acts at once.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/assets/assets.h"
#include "engine/core/data_limits.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/diag/trace.h"
#include "engine/scene/scene_loader.h"

namespace engine {

SceneManager::SceneManager(World& world, Assets& assets) : _world(world), _assets(assets) {
    // The world is looked up on each call rather than captured, so a prefab is read into whichever
    // world is current at that moment.
    assets.SetPrefabReader([&assets](const Json& doc, const std::string& file, BuildSize* size) {
        SceneLoader loader(World::Current(), assets);
        return loader.LoadPrefab(doc, file, size);
    });
}

SceneManager::~SceneManager() {}

SceneManager& SceneManager::Current() {
    return CurrentScope<SceneManager>::Get("no scene manager exists");
}

void SceneManager::ReadBuildList() {
    const auto file = _assets.Root() / "build.json";
    _buildScenes = ParseBuildList(Assets::ReadJsonFile(file), file.string());
}

std::vector<std::string> SceneManager::ParseBuildList(const Json& doc, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    ctx.maxStringBytes = limits::kStringBytes;
    ctx.maxListLength = limits::kListLength;
    if (!doc.is_object() || !doc.contains("scenes"))
        ctx.Fail("expected an object with the list \"scenes\"");
    LoadContext::Scope s(ctx, "scenes");
    std::vector<std::string> scenes;
    FieldCodec<std::vector<std::string>>::Load(scenes, doc.at("scenes"), ctx);
    if (scenes.empty())
        ctx.Fail("the build holds no scene");
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string& n = scenes[i];
        // Names are later joined into a path, so separators and ".." are refused anywhere in them.
        // "main" passes and becomes scenes/main.json, while "ui/menu" as the second entry fails
        // under "[1]".
        if (n.empty() || n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
            n.find("..") != std::string::npos || n.find('\0') != std::string::npos) {
            LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
            ctx.Fail("a scene name is a plain file name");
        }
    }
    return scenes;
}

bool SceneManager::InBuild(const std::string& name) const {
    return std::find(_buildScenes.begin(), _buildScenes.end(), name) != _buildScenes.end();
}

bool SceneManager::LoadSceneAsync(const std::string& name) {
    if (!InBuild(name)) {
        Log::Error("Scene \"" + name + "\" cannot be loaded: it is not in the build list");
        return false;
    }
    _pending.push_back(name);
    return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    TraceSpan span(Trace::Current(), "scene load", "scene", name);
    const auto file = _assets.Root() / "scenes" / (name + ".json");
    // The scene is registered before its file is read because the loader needs the id; on a
    // DataError the record stays, marked as not loaded.
    const int sceneId = _world.AddScene(name);
    // The first scene of the run becomes the active one: objects that code creates go there.
    const bool makeActive = !_activeChosen;
    const int previousActive = _world.ActiveScene();
    try {
        const Json doc = Assets::ReadJsonFile(file);
        SceneLoader loader(_world, _assets);
        SceneRecord* record = _world.FindScene(sceneId);
        record->loaded = true;
        // Activated before loading, so that objects created during the load already land in this
        // scene. A DataError restores the previous active scene and leaves _activeChosen false, so
        // the next load tries again.
        if (makeActive)
            _world.SetActiveScene(sceneId);
        loader.LoadScene(doc, file.string(), sceneId);
    } catch (const DataError& e) {
        if (SceneRecord* record = _world.FindScene(sceneId))
            record->loaded = false;
        if (makeActive)
            _world.SetActiveScene(previousActive);
        Log::Error(std::string("Scene \"") + name + "\" was not loaded: " + e.what());
        ++_failed;
        return false;
    }
    _activeChosen = true;
    _history.push_back(name);
    Trace::Current().Instant("scene loaded: " + name, "scene", {{"scene", name}});
    // Iterates over a copy, so a callback may register another one without invalidating the loop;
    // the new one first hears of the next load.
    for (auto& cb : std::vector(_loadedCallbacks))
        cb(name);
    return true;
}

bool SceneManager::UnloadScene(const std::string& name) {
    SceneRecord* record = _world.FindScene(name);
    if (!record)
        return false;
    const int id = record->id;
    _world.UnloadSceneObjects(id);
    // The flag is cleared before the search below, which would otherwise pick this same scene as
    // the new active one. If no other scene is loaded, the active id stays unchanged.
    if (SceneRecord* r = _world.FindScene(id))
        r->loaded = false;
    if (_world.ActiveScene() == id) {
        for (const auto& s : _world.Scenes())
            if (s.loaded) {
                _world.SetActiveScene(s.id);
                break;
            }
    }
    Trace::Current().Instant("scene unloaded: " + name, "scene", {{"scene", name}});
    return true;
}

bool SceneManager::IsLoaded(const std::string& name) const {
    return _world.FindScene(name) != nullptr;
}

void SceneManager::ProcessPendingLoads() {
    if (_pending.empty())
        return;
    // The queue is moved out first, so a load requested by a callback during this loop waits for
    // the next call.
    auto pending = std::move(_pending);
    _pending.clear();
    for (const auto& name : pending)
        LoadSceneNow(name);
}

} // namespace engine
