#pragma once
// The scenes of the build and their loading. Loading by name is additive and asynchronous: the objects
// appear and are created at the start of the next frame. Unloading by name is synchronous.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/type_registry.h"

namespace engine {

class World;
class Assets;

class SceneManager {
public:
    SceneManager(World& world, Assets& assets);
    ~SceneManager();
    static SceneManager& Current();

    // Reads assets/build.json ({"scenes": [names...]}, the main scene first). Throws DataError.
    void ReadBuildList();
    // The scene names of a build list document that came from `file`. Throws DataError.
    static std::vector<std::string> ParseBuildList(const Json& document, const std::string& file);
    const std::vector<std::string>& BuildScenes() const { return _buildScenes; }
    int SceneCountInBuild() const { return static_cast<int>(_buildScenes.size()); }
    bool InBuild(const std::string& name) const;

    // Queues an additive load; false (and an error in the log) when the scene is not in the build.
    bool LoadSceneAsync(const std::string& name);
    // Loads at once; false (and an error in the log) when the file is missing or malformed.
    bool LoadSceneNow(const std::string& name);
    // Unloads the first loaded scene of that name at once; false when none is loaded.
    bool UnloadScene(const std::string& name);
    bool IsLoaded(const std::string& name) const;
    // The loads queued so far, run at the start of the frame.
    void ProcessPendingLoads();
    size_t PendingLoads() const { return _pending.size(); }

    // Scene names in load order, for the report.
    const std::vector<std::string>& LoadHistory() const { return _history; }
    size_t FailedLoads() const { return _failed; }
    void OnSceneLoaded(std::function<void(const std::string&)> callback) {
        _loadedCallbacks.push_back(std::move(callback));
    }

private:
    World& _world;
    Assets& _assets;
    std::vector<std::string> _buildScenes;
    std::vector<std::string> _pending;
    std::vector<std::string> _history;
    size_t _failed = 0;
    bool _activeChosen = false;
    std::vector<std::function<void(const std::string&)>> _loadedCallbacks;
    CurrentScope<SceneManager> _current{*this};
};

} // namespace engine
