#include "engine/subsystems.h"

#include "engine/input/input.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/platform_services.h"
#include "engine/render/virtual_camera.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace engine {

void AddStandardSubsystems(Runtime& runtime) {
    // Each engine area adds its subsystem here, in the order their frame work runs.
    AddPhysicsSubsystem(runtime);
    runtime.AddSubsystem(std::make_unique<InputSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<CameraSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<UiSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<PlatformServices>(runtime));
}

} // namespace engine
