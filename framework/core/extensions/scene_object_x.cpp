/*
 * Assigns a layer to an object and, on request, calls itself on each child so that the whole
 * hierarchy follows.
 */
#include "framework/core/extensions/scene_object_x.h"

namespace TovrinTools::Core::Extensions {

void SceneObjectX::SetLayer(engine::SceneObject& sceneObject, int layer, bool recursively) {
    sceneObject.SetLayer(layer);
    if (!recursively)
        return;
    for (engine::SceneObject* child : sceneObject.GetTransform().Children())
        SetLayer(*child, layer, true);
}

} // namespace TovrinTools::Core::Extensions
