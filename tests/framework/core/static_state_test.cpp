#include "engine/core/static_state.h"
#include "tests/support/test_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/core/build_helpers/build_setting.h"
#include "framework/core/design_patterns/event_bus.h"
#include "framework/core/design_patterns/object_pooler.h"
#include "framework/core/design_patterns/singleton.h"
#include "framework/core/extensions/math_x.h"
#include "framework/core/extensions/random_source.h"
#include "framework/core/helpers/app_version.h"
#include "framework/core/helpers/device.h"
#include "tests/support/runtime_fixture.h"

namespace static_state_test {

using namespace TovrinTools::Core::DesignPatterns;
namespace Helpers = TovrinTools::Core::Helpers;
namespace Extensions = TovrinTools::Core::Extensions;
namespace BuildHelpers = TovrinTools::Core::BuildHelpers;

struct Lonely : Singleton<Lonely> {};
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Lonely, engine::Component>("Formhand.Tests.Lonely", "Formhand.Tests");
});
struct Rang : EventBus::EventBusAction<> {};

// Each process-wide value of the framework: how a run changes it, and whether it is back at its start value.
struct Case {
    const char* name;
    std::function<void(engine::World&)> change;
    std::function<bool()> isFresh;
};

std::vector<int> Draws() {
    std::vector<int> draws;
    for (int i = 0; i < 4; ++i)
        draws.push_back(Extensions::RandomSource::Range(0, 1 << 30));
    return draws;
}

std::vector<int> SeededDraws() {
    Extensions::RandomSource::Seed(7);
    return Draws();
}

class StaticStateTest : public testsupport::RuntimeTest {
protected:
    StaticStateTest() : RuntimeTest("framework") {}
};

TEST_F(StaticStateTest, ResetAllBringsEveryFrameworkValueBackToItsStart) {
    const std::vector<int> seeded = SeededDraws();
    const Case cases[] = {
        {"Singleton.classState",
         [](engine::World& world) {
             ASSERT_TRUE(Lonely::Instance());
             world.RunQuitCalls();
             ASSERT_TRUE(Lonely::IsQuitting());
         },
         [] { return !Lonely::IsQuitting(); }},
        {"AppVersion",
         [](engine::World& world) {
             Helpers::AppVersion::SetApplicationVersion("9.9.9");
             world.CreateObject("version")->AddComponent<Helpers::AppVersion>();
             ASSERT_TRUE(Helpers::AppVersion::IsInitialized());
         },
         [] {
             return !Helpers::AppVersion::IsInitialized() && !Helpers::AppVersion::HasBeenUpdated() &&
                    Helpers::AppVersion::CurrentVersion().empty() && !Helpers::AppVersion::Instance() &&
                    Helpers::AppVersion::ApplicationVersion() == FORMHAND_VERSION;
         }},
        {"Device",
         [](engine::World& world) {
             world.CreateObject("device")->AddComponent<Helpers::Device>();
             ASSERT_NE(Helpers::Device::Ratio(), 0.0f);
         },
         [] { return Helpers::Device::Ratio() == 0.0f && !Helpers::Device::Instance(); }},
        {"EventBus.hub", [](engine::World&) { EventBus::Get<Rang>(); },
         [] { return EventBus::Hub().Count() == 0; }},
        {"ObjectPooler.pools",
         [](engine::World& world) { ObjectPooler::CreatePool(*world.CreateObject("Bullet")); },
         [] { return ObjectPooler::Container(*engine::World::Current().FindObject("Bullet")) == nullptr; }},
        {"LayerMaskX.layerNames", [](engine::World&) { Extensions::LayerMaskX::SetLayerNames({"Water"}); },
         [] {
             return Extensions::LayerMaskX::NameToLayer("Default") == 0 &&
                    Extensions::LayerMaskX::NameToLayer("Water") == -1;
         }},
        {"RandomSource.generator", [](engine::World&) { Extensions::RandomSource::Seed(7); },
         [&seeded] { return Draws() != seeded; }},
    };
    const std::vector<std::string> registered = engine::StaticState::Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::find(registered.begin(), registered.end(), c.name), registered.end());
        c.change(World());
        engine::StaticState::ResetAll();
        EXPECT_TRUE(c.isFresh());
    }
}

TEST_F(StaticStateTest, ResetAllForgetsTheRegisteredSettingsAsset) {
    BuildHelpers::BuildSetting setting;
    setting.Initialize();
    ASSERT_TRUE(BuildHelpers::BuildSetting::Instance());
    engine::StaticState::ResetAll();
    EXPECT_FALSE(BuildHelpers::BuildSetting::Instance());
}

} // namespace static_state_test
