/*
 * Fills two process-wide tables at start-up: the reset callbacks that put the engine's static
 * values back to their start, and the registry of engine types with their names, base types and
 * abstract flags. RegisterEngineTypes is the entry point and enters the callbacks first, then the
 * types. Bases go in ahead of the types that name them, so a new entry belongs below its base.
 */
#include "engine/standard/register_types.h"

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/static_state.h"
#include "engine/core/type_registry.h"
#include "engine/diag/log.h"
#include "engine/fx/particle_burst.h"
#include "engine/fx/screen_effects.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/sprite.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/audio.h"
#include "engine/platform/quality.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/palette.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/confetti.h"
#include "engine/ui/effects.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect.h"

namespace engine {

namespace {
// The engine's process-wide values, each with its start value. The current world, runtime and the like are
// not among them: they are current while they live (see current.h), and handles and instance ids only grow.
void RegisterEngineState() {
    // Counts and print level share one entry, so a reset also undoes a print level changed during
    // the run.
    StaticState::Register("Log.counts", [] {
        Log::ResetCounts();
        Log::SetPrintLevel(LogLevel::Message);
    });
    // This restores a default ScreenInfo, not the configured one. StandardRuntime's constructor
    // sets the configured sizes, so a reset that comes after it drops them until Screen::Set is
    // called again.
    StaticState::Register("Screen.info", [] { Screen::Set(ScreenInfo{}); });
    StaticState::Register("QualitySettings.resolutionScalingFixedDpiFactor",
                          [] { QualitySettings::SetResolutionScalingFixedDpiFactor(1.0f); });
    StaticState::Register("ui.rectSyncs", [] { ui::ForgetRectSyncs(); });
    // StandardRuntime's report hook reads this count for "bursts_played"; without the entry a
    // later run in the same process would also report the bursts of earlier ones.
    StaticState::Register("ParticleBurst.BurstsPlayed", ParticleBurst::ResetBurstsPlayed);
    StaticState::Register("ScreenEffects", ScreenEffects::Reset);
}
} // namespace

void RegisterEngineTypes() {
    // The initialiser of a local static runs once, so a repeated call does not enter the callbacks
    // again. RegisterEngineState returns void, hence the comma expression that yields true.
    static const bool stateRegistered = (RegisterEngineState(), true);
    (void)stateRegistered;
    auto& reg = TypeRegistry::Instance();
    // The root has no base argument. Register returns a reference to the stored entry, which is
    // how the abstract flag can be set after the call.
    reg.Register<Object>("Formhand.Engine.Object", kEngineModule).isAbstract = true;
    reg.Register<Component, Object>("Formhand.Engine.Component", kEngineModule).isAbstract = true;
    reg.Register<Asset, Object>("Formhand.Engine.Asset", kEngineModule).isAbstract = true;
    reg.Register<Prefab, Asset>("Formhand.Engine.Prefab", kEngineModule);
    // Each engine area registers its components below, in this order.
    RegisterPhysicsTypes();

    // Cameras, mesh renderers and light.
    reg.Register<Camera, Component>("Formhand.Engine.Camera", kEngineModule);
    reg.Register<VirtualCamera, Component>("Formhand.Engine.VirtualCamera", kEngineModule);
    reg.Register<CameraBrain, Component>("Formhand.Engine.CameraBrain", kEngineModule);
    reg.Register<Material, Asset>("Formhand.Engine.Material", kEngineModule);
    reg.Register<Palette, Asset>("Formhand.Engine.Palette", kEngineModule);
    reg.Register<MeshRenderer, Component>("Formhand.Engine.MeshRenderer", kEngineModule);
    reg.Register<DirectionalLight, Component>("Formhand.Engine.DirectionalLight", kEngineModule);
    // The registered name is separate from the C++ scope: gfx is left out here, and the interface
    // types below gain "UI." without a namespace of that name. Binary forms carry the type name,
    // so changing a string makes buffers written earlier unreadable.
    reg.Register<gfx::MeshAsset, Asset>("Formhand.Engine.MeshAsset", kEngineModule);
    reg.Register<gfx::SpriteAsset, Asset>("Formhand.Engine.SpriteAsset", kEngineModule);
    // Effects: particle bursts and sounds.
    reg.Register<ParticleBurst, Component>("Formhand.Engine.ParticleBurst", kEngineModule);
    reg.Register<SoundAsset, Asset>("Formhand.Engine.SoundAsset", kEngineModule);
    // User interface.
    reg.Register<Canvas, Component>("Formhand.Engine.UI.Canvas", kEngineModule);
    // Abstract, and above Image, Text and Confetti because they name it as their base.
    reg.Register<Graphic, Component>("Formhand.Engine.UI.Graphic", kEngineModule).isAbstract = true;
    reg.Register<Image, Graphic>("Formhand.Engine.UI.Image", kEngineModule);
    reg.Register<Text, Graphic>("Formhand.Engine.UI.Text", kEngineModule);
    reg.Register<Confetti, Graphic>("Formhand.Engine.UI.Confetti", kEngineModule);
    reg.Register<Button, Component>("Formhand.Engine.UI.Button", kEngineModule);
    reg.Register<EventTrigger, Component>("Formhand.Engine.UI.EventTrigger", kEngineModule);
    // Registered without a base, unlike the components around it: it is a plain value, not an
    // Object.
    reg.Register<Padding>("Formhand.Engine.UI.Padding", kEngineModule);
    reg.Register<HorizontalLayoutGroup, Component>("Formhand.Engine.UI.HorizontalLayoutGroup", kEngineModule);
    reg.Register<Shadow, Component>("Formhand.Engine.UI.Shadow", kEngineModule);
    // Its base is Shadow rather than Component, so Shadow's stored fields are written before its
    // own.
    reg.Register<Outline, Shadow>("Formhand.Engine.UI.Outline", kEngineModule);
    reg.Register<Mask, Component>("Formhand.Engine.UI.Mask", kEngineModule);
    // Animation.
    reg.Register<AnimatorController, Asset>("Formhand.Engine.AnimatorController", kEngineModule);
    reg.Register<Animator, Component>("Formhand.Engine.Animator", kEngineModule);
}

} // namespace engine
