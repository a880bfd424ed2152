#pragma once
// A component of the sample scene: keeps a user-interface object at a fixed canvas offset from the point
// where the main camera shows a world object (a label floating over it).

#include "engine/core/scene_object.h"

namespace sample {

class ScreenFollower : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ScreenFollower>& t) {
        t.Field("target", &ScreenFollower::target).Field("offset", &ScreenFollower::offset);
    }
    void OnLateFrame() override;

    engine::Handle<engine::SceneObject> target;
    engine::Vec2 offset{0.0f, 0.0f}; // canvas pixels
};

} // namespace sample
