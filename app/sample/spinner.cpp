/*
 * Turns its object every frame by degrees per second times the frame's duration, whatever the
 * frame rate.
 */
#include "app/sample/spinner.h"

#include "engine/core/scene_object.h"
#include "engine/runtime.h"

namespace sample {

void Spinner::OnFrame() {
    engine::Transform& t = GetTransform();
    const float step = glm::radians(degreesPerSecond * engine::GameTime().deltaTime);
    t.SetLocalRotation(glm::angleAxis(step, engine::math::Up) * t.LocalRotation());
}

} // namespace sample
