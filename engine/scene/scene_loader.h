#pragma once
// Scenes and prefabs from JSON.
//
//   { "objects": [ OBJECT, ... ] }                      a scene file (assets/scenes/NAME.json)
//   { "prefab": OBJECT }                                a template (assets/resources or assets/prefabs)
//
//   OBJECT: { "id", "name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
//             "rect": { "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition" },
//             "components": [ { "type", "id", "enabled", "fields": { NAME: VALUE } } ],
//             "children": [ OBJECT, ... ] }
//         or  { "prefab": NAME, "id", "name", "tag", "active", "position", "rotation", "scale",
//               "overrides": [ { "path": "Child/Grandchild", "component": TYPE, "fields": {...} } ],
//               "children": [ OBJECT, ... ] }
//
// A reference field holds the id of an object or component of the same file (an object's id names its first
// component of the field's type), or null; an asset field holds the asset's name.
//
// A file that asks for more than the limits of engine/core/data_limits.h (objects nested too deep, too many
// objects or too much data once its prefab copies are counted, over-long strings and lists in fields) is
// refused like any other broken file.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;
class World;
class Assets;
struct BuildSize;

class SceneLoader {
public:
    SceneLoader(World& world, Assets& assets) : _world(world), _assets(assets) {}

    // Builds the objects of a scene document into scene `sceneId`; runs their creation when `activate`.
    // Throws DataError naming the file and the place; on error nothing of the file is left in the world.
    std::vector<SceneObject*> LoadScene(const Json& document, const std::string& file, int sceneId,
                                        bool activate = true);
    // Builds a dormant template tree from a prefab document; `size` receives what one copy of it builds.
    SceneObject* LoadPrefab(const Json& document, const std::string& file, BuildSize* size = nullptr);

private:
    World& _world;
    Assets& _assets;
};

} // namespace engine
