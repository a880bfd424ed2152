#include "engine/subsystems.h"

#include "engine/physics/register_physics.h"
#include "engine/runtime.h"

namespace engine {

void AddStandardSubsystems(Runtime& runtime) {
    (void)runtime;
    // Each engine area adds its subsystem here, in the order their frame work runs.
    AddPhysicsSubsystem(runtime);
}

} // namespace engine
