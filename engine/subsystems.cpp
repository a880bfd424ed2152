/*
 * Prepares a new runtime for play: it registers loaders for three file types with the runtime's
 * assets, then creates the subsystems and hands each over in frame order. Drawing joins first, in
 * a window or offscreen, and a failure to open either is logged while the setup goes on without
 * it. The sound that follows looks drawing up again to learn whether there is a window.
 */
#include "engine/subsystems.h"

#include "engine/diag/log.h"
#include "engine/fx/particle_burst.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/render_subsystem.h"
#include "engine/gfx/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/audio.h"
#include "engine/platform/platform_services.h"
#include "engine/render/virtual_camera.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace engine {

void AddStandardSubsystems(Runtime& runtime) {
    // Each engine area adds its subsystem here, in the order their frame work runs.
    runtime.GetAssets().RegisterFileLoader(".obj", gfx::LoadObjFile);
    runtime.GetAssets().RegisterFileLoader(".png", gfx::LoadPngFile);
    runtime.GetAssets().RegisterFileLoader(".wav", LoadWavFile);
    // The window comes first, so that its input events reach the input of the same frame.
    if (!runtime.Config().headless) {
        auto render = std::make_unique<gfx::RenderSubsystem>(runtime);
        WindowConfig window;
        window.width = runtime.Config().windowWidth;
        window.height = runtime.Config().windowHeight;
        std::string error;
        // Ownership passes to the runtime on success alone; after a failure the subsystem is
        // destroyed at the end of this block, and the lookup below does not find it.
        if (render->Open(window, error))
            runtime.AddSubsystem(std::move(render));
        else
            Log::Error("No window: " + error);
    } else if (runtime.Config().offscreen) {
        auto render = std::make_unique<gfx::RenderSubsystem>(runtime);
        std::string error;
        if (render->OpenOffscreen(error))
            runtime.AddSubsystem(std::move(render));
        else
            Log::Error("No offscreen drawing: " + error);
    }
    // Sound is heard only with a window.
    const auto* render = runtime.GetSubsystem<gfx::RenderSubsystem>();
    // The lookup gives null when no drawing was added, so the pointer is tested before HasWindow.
    runtime.AddSubsystem(std::make_unique<AudioSystem>(runtime, render && render->HasWindow()));
    AddPhysicsSubsystem(runtime);
    runtime.AddSubsystem(std::make_unique<InputSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<CameraSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<UiSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<PlatformServices>(runtime));
    // The count is read when the hook runs, not now.
    runtime.AddReportHook([](Json& report) {
        report["particles"] = {{"bursts_played", ParticleBurst::BurstsPlayed()}};
    });
}

} // namespace engine
