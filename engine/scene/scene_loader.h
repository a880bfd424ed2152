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

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;
class World;
class Assets;

class SceneLoader {
public:
    SceneLoader(World& world, Assets& assets) : _world(world), _assets(assets) {}

    // Builds the objects of a scene document into scene `sceneId`; runs their creation when `activate`.
    // Throws DataError naming the file and the place; on error nothing of the file is left in the world.
    std::vector<SceneObject*> LoadScene(const Json& document, const std::string& file, int sceneId,
                                        bool activate = true);
    // Builds a dormant template tree from a prefab document.
    SceneObject* LoadPrefab(const Json& document, const std::string& file);

private:
    World& _world;
    Assets& _assets;
};

} // namespace engine
