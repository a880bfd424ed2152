#include "engine/core/component.h"
#include "engine/core/static_state.h"
#include "framework/core/build_helpers/build_setting.h"
#include "framework/core/design_patterns/class_state.h"
#include "framework/core/design_patterns/event_bus.h"
#include "framework/core/design_patterns/singleton_asset.h"
#include "framework/core/design_patterns/singleton_auto_initialize.h"
#include "framework/core/design_patterns/singleton_type_scan.h"
#include "framework/core/design_patterns/state_machine_updater.h"
#include "framework/core/helpers/app_version.h"
#include "framework/core/helpers/device.h"
#include "framework/register_types.h"

namespace TovrinTools::Core {

namespace {
void RegisterServiceState() {
    using engine::StaticState;
    StaticState::Register("Singleton.classState", [] { DesignPatterns::Helpers::ClassState::ResetAll(); });
    StaticState::Register("AppVersion", [] {
        Helpers::AppVersion::ResetClassState();
        Helpers::AppVersion::SetApplicationVersion(FORMHAND_VERSION);
    });
    StaticState::Register("Device", [] { Helpers::Device::ResetClassState(); });
    StaticState::Register("EventBus.hub", [] { DesignPatterns::EventBus::ResetClassState(); });
}
} // namespace

void RegisterServiceTypes() {
    using namespace DesignPatterns;
    static const bool stateRegistered = (RegisterServiceState(), true);
    (void)stateRegistered;
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<SingletonAutoInitialize<>, engine::Component>(
        "TovrinTools.Core.DesignPatterns.SingletonAutoInitialize", kFrameworkModule);
    reg.Register<SingletonAsset<>, engine::Asset>("TovrinTools.Core.DesignPatterns.SingletonAsset",
                                                  kFrameworkModule);
    reg.Register<DesignPatterns::Helpers::BaseEventBusAction>(
           "TovrinTools.Core.DesignPatterns.Helpers.BaseEventBusAction", kFrameworkModule)
        .isAbstract = true;

    // The services, created by the start-up pass in this order.
    reg.Register<Core::Helpers::AppVersion, SingletonAutoInitialize<>>("TovrinTools.Core.Helpers.AppVersion",
                                                                       kFrameworkModule);
    reg.Register<Core::Helpers::Device, SingletonAutoInitialize<>>("TovrinTools.Core.Helpers.Device",
                                                                   kFrameworkModule);
    reg.Register<DesignPatterns::Helpers::StateMachineUpdater, SingletonAutoInitialize<>>(
        "TovrinTools.Core.DesignPatterns.Helpers.StateMachineUpdater", kFrameworkModule);

    // The settings assets, loaded by the start-up pass in this order.
    RegisterType<BuildHelpers::BuildSetting, SingletonAsset<>>("TovrinTools.Core.BuildHelpers.BuildSetting",
                                                               kFrameworkModule);
    RegisterType<BuildHelpers::ScriptingSymbolManaged, SingletonAsset<>>(
        "TovrinTools.Core.BuildHelpers.ScriptingSymbolManaged", kFrameworkModule);
    reg.Register<BuildHelpers::BuildSettingJSON>("TovrinTools.Core.BuildHelpers.BuildSettingJSON",
                                                 kFrameworkModule);
}

} // namespace TovrinTools::Core
