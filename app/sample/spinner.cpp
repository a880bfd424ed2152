#include "app/sample/spinner.h"

#include "engine/core/scene_object.h"
#include "engine/runtime.h"

namespace sample {

void Spinner::OnFrame() {
    engine::Transform& t = GetTransform();
    engine::Vec3 e = t.LocalEulerAngles();
    e.y += degreesPerSecond * engine::GameTime().deltaTime;
    t.SetLocalEulerAngles(e);
}

} // namespace sample
