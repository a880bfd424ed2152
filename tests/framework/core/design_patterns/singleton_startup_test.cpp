/*
 * Runs the singleton startup passes in a real runtime and checks what they make of the registered
 * types: service components on persistent objects, and settings assets loaded from resources. The
 * probe classes stand for separate cases of the scan, such as an abstract service, a skipped
 * module or a resource of the wrong class. The passes must be added before RunStartup or
 * LoadMainScene, because that is when they do their work. Tests then read the instances through
 * the static Instance() of the class that owns the registration.
 */
#include "framework/core/design_patterns/singleton_startup.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "engine/diag/log.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/build_helpers/build_setting.h"
#include "framework/core/design_patterns/singleton_asset.h"
#include "framework/core/design_patterns/singleton_auto_initialize.h"
#include "framework/core/design_patterns/singleton_type_scan.h"
#include "framework/core/helpers/app_version.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace singleton_startup_test {

using namespace TovrinTools::Core::DesignPatterns;
namespace Build = TovrinTools::Core::BuildHelpers;

// Services: an abstract class between the marker and a concrete class.
struct AbstractProbe : SingletonAutoInitialize<AbstractProbe> {
    // Being pure virtual, this keeps AbstractProbe from being created, so the scan has to pass
    // over it and go on to ConcreteProbe.
    virtual int Kind() const = 0;
};
// Registers under AbstractProbe, the class handed to the marker template, so the created component
// is read through AbstractProbe::Instance().
struct ConcreteProbe : AbstractProbe {
    int Kind() const override { return 1; }
};
// Services in modules of the language library, which are never scanned.
struct SystemProbe : SingletonAutoInitialize<SystemProbe> {};
struct CoreLibraryProbe : SingletonAutoInitialize<CoreLibraryProbe> {};

// Settings assets: one whose resource is missing, one without a resource name, one whose resource holds an
// asset of another class, and that other class.
struct MissingProbeAsset : SingletonAsset<MissingProbeAsset> {
    static constexpr SingletonAssetAttribute SingletonAssetConfig{"NoSuchResource"};
};
struct UnnamedProbeAsset : SingletonAsset<UnnamedProbeAsset> {};
struct LoaderProbeAsset : SingletonAsset<LoaderProbeAsset> {
    static constexpr SingletonAssetAttribute SingletonAssetConfig{"SharedProbe"};
};
// Names no resource of its own, yet ends up registered: the asset loaded for LoaderProbeAsset is
// of this class, and registration follows the class of the loaded object.
struct OtherProbeAsset : SingletonAsset<OtherProbeAsset> {};
// A readable resource name on a class whose file does not pass the field checks.
struct BrokenProbeAsset : SingletonAsset<BrokenProbeAsset> {
    static constexpr SingletonAssetAttribute SingletonAssetConfig{"BrokenBuildSetting"};
};

constexpr const char* kModule = "Formhand.Tests.Services";

// The marker without arguments is the common registry parent of the services, and likewise for the
// assets. ConcreteProbe is registered under AbstractProbe instead, so it is two steps below the
// marker.
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry&) {
    RegisterType<AbstractProbe, SingletonAutoInitialize<>>("Formhand.Tests.Services.AbstractProbe", kModule);
    RegisterType<ConcreteProbe, AbstractProbe>("Formhand.Tests.Services.ConcreteProbe", kModule);
    RegisterType<SystemProbe, SingletonAutoInitialize<>>("System.Probes.SystemProbe", "System.Probes");
    RegisterType<CoreLibraryProbe, SingletonAutoInitialize<>>("stdx.Probes.CoreLibraryProbe", "stdx.Probes");
    RegisterType<BrokenProbeAsset, SingletonAsset<>>("Formhand.Tests.Services.BrokenProbeAsset", kModule);
    RegisterType<MissingProbeAsset, SingletonAsset<>>("Formhand.Tests.Services.MissingProbeAsset", kModule);
    RegisterType<UnnamedProbeAsset, SingletonAsset<>>("Formhand.Tests.Services.UnnamedProbeAsset", kModule);
    RegisterType<LoaderProbeAsset, SingletonAsset<>>("Formhand.Tests.Services.LoaderProbeAsset", kModule);
    RegisterType<OtherProbeAsset, SingletonAsset<>>("Formhand.Tests.Services.OtherProbeAsset", kModule);
});

std::vector<std::string> PersistentNames(engine::World& world) {
    std::vector<std::string> names;
    // Lists root objects of the persistent scene in the world's order, so comparing the result
    // also checks the order of creation.
    for (engine::SceneObject* o : world.RootObjects(engine::kPersistentScene))
        names.push_back(o->Name());
    return names;
}

class SingletonStartupTest : public ::testing::Test {
protected:
    // The registration is static and outlives a runtime, so it is cleared before the first test
    // can assert that there is no instance yet.
    void SetUp() override { TovrinTools::Core::Helpers::AppVersion::ResetClassState(); }
    // Declared before rt, whose initialiser uses it; members are destroyed in reverse, so the
    // directory also outlives the runtime.
    testsupport::TempDir dir;
    engine::StandardRuntime rt{testsupport::ConfigFor("tests/fixtures/framework/singletons", dir)};
};

// The match is on leading characters and not on whole name parts: "Systematic" is skipped because
// it starts with "System", while "Formhand.System" is kept because the prefix is not at its start.
TEST(SingletonTypeScan, LanguageLibraryModulesAreSkippedByPrefix) {
    const std::pair<const char*, bool> cases[] = {
        {"System", true},
        {"System.Collections", true},
        {"Systematic", true},
        {"std", true},
        {"stdx.Probes", true},
        {"Formhand.Engine", false},
        {"TovrinTools.Core", false},
        {"Formhand.System", false},
    };
    for (const auto& [module, skipped] : cases)
        EXPECT_EQ(IsLanguageLibraryModule(module), skipped) << module;
}

TEST_F(SingletonStartupTest, ServicesAreCreatedInRegistryOrderBeforeTheMainSceneAndSurviveSceneChanges) {
    // Before the passes are added, reading the instance gives nothing and creates nothing, as the
    // object count of 0 confirms.
    EXPECT_FALSE(TovrinTools::Core::Helpers::AppVersion::Instance());
    EXPECT_EQ(rt.GetWorld().ObjectCount(), 0u);

    AddSingletonStartupPasses(rt);
    ASSERT_TRUE(rt.LoadMainScene());
    // AbstractProbe is absent because it is abstract, and SystemProbe and CoreLibraryProbe because
    // of their modules.
    const std::vector<std::string> expected = {
        "TovrinTools.Core.Helpers.AppVersion",
        "TovrinTools.Core.Helpers.Device",
        "TovrinTools.Core.DesignPatterns.Helpers.StateMachineUpdater",
        "Formhand.Tests.Services.ConcreteProbe",
    };
    EXPECT_EQ(PersistentNames(rt.GetWorld()), expected);
    ASSERT_TRUE(AbstractProbe::Instance());
    EXPECT_EQ(AbstractProbe::Instance()->Kind(), 1);

    // Main is unloaded when Level is already gone, so for a moment just the persistent objects
    // remain. The second round would reveal duplicates if loading a scene created the services
    // again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rt.GetScenes().LoadSceneAsync("Level"));
        rt.Step();
        ASSERT_TRUE(rt.GetScenes().UnloadScene("Level"));
        ASSERT_TRUE(rt.GetScenes().UnloadScene("Main"));
        ASSERT_TRUE(rt.GetScenes().LoadSceneNow("Main"));
        rt.Step();
        EXPECT_EQ(PersistentNames(rt.GetWorld()), expected);
    }
}

TEST_F(SingletonStartupTest, ALaterComponentTakesOverTheRegistration) {
    AddSingletonStartupPasses(rt);
    rt.RunStartup();
    engine::Handle<AbstractProbe> first = AbstractProbe::Instance();
    engine::Handle<ConcreteProbe> later(rt.GetWorld().CreateObject("Placed")->AddComponent<ConcreteProbe>());
    // The newcomer replaces the registered instance without destroying it: first still resolves
    // below, although Instance() no longer returns it.
    EXPECT_EQ(AbstractProbe::Instance(), engine::Handle<AbstractProbe>(later));
    EXPECT_TRUE(first);
}

TEST_F(SingletonStartupTest, SettingsAssetsRegisterUnderTheirOwnClassAndMissingOnesAreSkipped) {
    // Has to exist before the startup runs, since the load errors checked at the end are written
    // there.
    engine::LogCapture log;
    AddSingletonStartupPasses(rt);
    rt.RunStartup();

    ASSERT_TRUE(Build::BuildSetting::Instance());
    const Build::BuildSetting& setting = *Build::BuildSetting::Instance();
    EXPECT_EQ(setting.Platform(), Build::BuildSetting::Platforms::Android);
    EXPECT_EQ(setting.BuildType(), Build::BuildSetting::BuildTypes::SoftLaunch);
    EXPECT_EQ(setting.VersionNumber(), "0.0.0");
    EXPECT_EQ(setting.BuildNumber(), "0");
    EXPECT_TRUE(Build::ScriptingSymbolManaged::Instance());

    const std::pair<const char*, bool> registered[] = {
        {"missing resource", bool(MissingProbeAsset::Instance())},
        {"no resource name", bool(UnnamedProbeAsset::Instance())},
        {"loaded under its name, of another class", bool(LoaderProbeAsset::Instance())},
        {"broken resource", bool(BrokenProbeAsset::Instance())},
    };
    for (const auto& [name, isRegistered] : registered)
        EXPECT_FALSE(isRegistered) << name;
    EXPECT_TRUE(OtherProbeAsset::Instance());

    // The broken file is named with its field; the missing one gives no message at all.
    const auto errors = log.Texts(engine::LogLevel::Error);
    // Stops the test unless there is exactly one message, as errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("BrokenBuildSetting.json: fields.platform: must be one of 0 to 1"),
              std::string::npos)
        << errors[0];
}

TEST(SingletonStartupShipped, TheShippedSettingsAssetsLoad) {
    testsupport::TempDir dir;
    // Uses the shipped assets folder and not the fixture. The probe classes are registered in this
    // process as well, yet startup must log no error.
    engine::StandardRuntime rt(testsupport::ConfigFor("assets", dir));
    engine::LogCapture log;
    AddSingletonStartupPasses(rt);
    rt.RunStartup();
    EXPECT_TRUE(Build::BuildSetting::Instance());
    EXPECT_TRUE(Build::ScriptingSymbolManaged::Instance());
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
}

} // namespace singleton_startup_test
