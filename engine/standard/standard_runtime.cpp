#include "engine/standard/standard_runtime.h"

#include "engine/diag/log.h"
#include "engine/fx/particle_burst.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/render_subsystem.h"
#include "engine/gfx/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/audio.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/screen.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Drawing into a window, or headless into an offscreen picture when asked; nothing when neither is wanted or
// can be had. A window that does not open leaves the runtime headless.
void AddDrawing(Runtime& runtime, RuntimeConfig& config) {
    if (!config.headless) {
        auto render = std::make_unique<gfx::RenderSubsystem>(runtime);
        WindowConfig window;
        window.width = config.windowWidth;
        window.height = config.windowHeight;
        std::string error;
        if (render->Open(window, error)) {
            runtime.AddSubsystem(std::move(render));
        } else {
            Log::Error("No window: " + error);
            config.headless = true;
        }
    } else if (config.offscreen) {
        auto render = std::make_unique<gfx::RenderSubsystem>(runtime);
        std::string error;
        if (render->OpenOffscreen(error))
            runtime.AddSubsystem(std::move(render));
        else
            Log::Error("No offscreen drawing: " + error);
    }
}
} // namespace

StandardRuntime::StandardRuntime(RuntimeConfig config) : Runtime(std::move(config)) {
    Runtime& runtime = *this;
    Screen::Set({Config().screenWidth, Config().screenHeight, Config().nativeWidth, Config().dpi});
    runtime.GetAssets().RegisterFileLoader(".obj", gfx::LoadObjFile);
    runtime.GetAssets().RegisterFileLoader(".png", gfx::LoadPngFile);
    runtime.GetAssets().RegisterFileLoader(".wav", LoadWavFile);
    // The window comes first, so that its input events reach the input of the same frame.
    AddDrawing(runtime, MutableConfig());
    // Sound is heard only with a window; its device opens once the first level has shown.
    const auto* render = runtime.GetSubsystem<gfx::RenderSubsystem>();
    runtime.AddSubsystem(std::make_unique<AudioSystem>(runtime, render && render->HasWindow(),
                                                       AudioSystem::Start::AfterTheFirstLevelFrame));
    AddPhysicsSubsystem(runtime);
    runtime.AddSubsystem(std::make_unique<InputSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<CameraSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<UiSystem>(runtime));
    runtime.AddSubsystem(std::make_unique<PlatformServices>(runtime));
    runtime.AddReportHook([](Json& report) {
        report["particles"] = {{"bursts_played", ParticleBurst::BurstsPlayed()}};
    });
}

} // namespace engine
