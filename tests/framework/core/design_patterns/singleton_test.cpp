/*
 * Checks how a singleton class finds, creates, keeps, replaces and drops its registered instance
 * under different configurations. The probe classes fix different mixes of the four modes and
 * count how often the destruction hook of the registered instance ran. Registration and counts are
 * static per class, so Prepare must run before a test relies on them. Tests then add components or
 * read Instance(), step a frame where destruction is deferred, and compare what is left, often
 * through tables whose rows pick a class by function pointer.
 */
#include "framework/core/design_patterns/singleton.h"

#include <gtest/gtest.h>

#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/state_machine_updater.h"
#include "framework/core/helpers/app_version.h"
#include "framework/core/helpers/device.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace singleton_test {

using namespace TovrinTools::Core::DesignPatterns;
using Config = SingletonAttribute;
using Keep = Config::KeepAliveMode;
using Multi = Config::MultipleInstanceMode;
using Auto = Config::AutoCreateMode;
using Kill = Config::DestroyMode;

// Counts the destruction hook of the registered instance.
template <class T>
struct Probe : Singleton<T> {
    // Probe<T> is a separate class for each T, so the probes do not share this count.
    static inline int uninstantiated = 0;
    void OnUninstantiate() override { ++uninstantiated; }
};

// States no configuration and so shows the defaults. In the tests below it is kept alive, ignores
// newcomers by removing just their component, and is created on demand.
struct Plain : Probe<Plain> {};
struct WholeObject : Probe<WholeObject> {
    static constexpr Config SingletonConfig{Keep::Enable, Multi::Ignore, Auto::Enable, Kill::SceneObject};
};
struct Replacing : Probe<Replacing> {
    static constexpr Config SingletonConfig{Keep::Enable, Multi::Replace, Auto::Enable, Kill::Component};
};
struct ReplacingObject : Probe<ReplacingObject> {
    static constexpr Config SingletonConfig{Keep::Enable, Multi::Replace, Auto::Enable, Kill::SceneObject};
};
struct Manual : Probe<Manual> {
    static constexpr Config SingletonConfig{Keep::Enable, Multi::Ignore, Auto::Disable, Kill::Component};
};
struct ManualTransient : Probe<ManualTransient> {
    static constexpr Config SingletonConfig{Keep::Disable, Multi::Ignore, Auto::Disable, Kill::Component};
};
struct Transient : Probe<Transient> {
    static constexpr Config SingletonConfig{Keep::Disable, Multi::Ignore, Auto::Enable, Kill::Component};
};
// A configuration stated once on a base and inherited.
template <class T>
struct ManualBase : Probe<T> {
    static constexpr Config SingletonConfig{Keep::Enable, Multi::Ignore, Auto::Disable, Kill::Component};
};
// Has no SingletonConfig of its own; looking the name up on this class finds the one in
// ManualBase.
struct InheritsManual : ManualBase<InheritsManual> {};

template <class... T>
void RegisterSingletons(engine::TypeRegistry& reg) {
    // The lambda takes its type as a template argument and no value, so it has to be called
    // through template operator(). The fold below does so for the listed types from left to right.
    auto one = [&reg]<class S>() {
        // Keeps what follows the last dot, so a name ending in ".Plain" registers as
        // "Formhand.Tests.Singletons.Plain", the name the creation test expects. With no dot,
        // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string cppName = engine::detail::Demangle(typeid(S).name());
        reg.Register<S, engine::Component>(
            "Formhand.Tests.Singletons." + cppName.substr(cppName.rfind('.') + 1), "Formhand.Tests");
    };
    (one.template operator()<T>(), ...);
}
const bool g_registered =
    testsupport::RegisterAtStartup(RegisterSingletons<Plain, WholeObject, Replacing, ReplacingObject, Manual,
                                                      ManualTransient, Transient, InheritsManual>);

template <class T>
void Prepare() {
    // Clears what an earlier test or table row left in the static members; otherwise an old
    // registration or count would leak into the next check.
    T::ResetClassState();
    T::uninstantiated = 0;
}

class SingletonTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    engine::StandardRuntime rt{testsupport::ConfigFor("tests/fixtures/framework/singletons", dir)};
    // Refers into rt and so must be declared after it.
    engine::World& world = rt.GetWorld();
};

// What became of two components of one class created one after the other.
struct Outcome {
    // Whether the handles still resolve after the frame. The object flags tell the removal of a
    // component apart from the removal of its whole object.
    bool firstComponent, firstObject, secondComponent, secondObject;
    int instanceOn; // 1 or 2: the object the instance is on after the frame
    int uninstantiated;
    bool operator==(const Outcome&) const = default;
};

template <class T>
Outcome CreateTwo(engine::Runtime& rt) {
    Prepare<T>();
    engine::World& world = rt.GetWorld();
    engine::Handle<engine::SceneObject> a(world.CreateObject("A"));
    engine::Handle<T> first(a->AddComponent<T>());
    engine::Handle<engine::SceneObject> b(world.CreateObject("B"));
    engine::Handle<T> second(b->AddComponent<T>());
    // Destroyed components go at the end of the frame, so the handles are meaningful only after
    // this step.
    rt.Step();
    // Read after the frame on purpose: in the replace cases this read is what finds the newcomer.
    engine::Handle<T> instance = T::Instance();
    // 0 stands for no instance, 1 for the one on A and 2 for the one on B.
    const int on = !instance ? 0 : (&instance->Owner() == a.Get() ? 1 : 2);
    return {bool(first), bool(a), bool(second), bool(b), on, T::uninstantiated};
}

TEST_F(SingletonTest, SecondInstanceIsHandledByConfiguration) {
    struct Case {
        const char* name;
        Outcome (*run)(engine::Runtime&);
        Outcome expected;
    };
    // The first row reads: first component and its object stay, the second component goes but its
    // object stays, the instance is on A, and the hook did not run because the newcomer was never
    // registered.
    const Case cases[] = {
        {"ignore, component", &CreateTwo<Plain>, {true, true, false, true, 1, 0}},
        {"ignore, scene object", &CreateTwo<WholeObject>, {true, true, false, false, 1, 0}},
        // The search still finds the old component (destroyed only at the end of the frame); its
        // destruction clears the registration and the next read finds the newcomer.
        {"replace, component", &CreateTwo<Replacing>, {false, true, true, true, 2, 1}},
        {"replace, scene object", &CreateTwo<ReplacingObject>, {false, false, true, true, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(rt), c.expected);
    }
}

TEST_F(SingletonTest, ReadingWithNothingAnywhereCreatesANamedObjectThatSurvivesSceneLoads) {
    Prepare<Plain>();
    const size_t before = world.ObjectCount();
    engine::Handle<Plain> made = Plain::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Owner().Name(), "Formhand.Tests.Singletons.Plain");
    EXPECT_TRUE(made->Owner().IsPersistent());
    // Exactly one object is added, and the repeated reads below return that same instance.
    EXPECT_EQ(world.ObjectCount(), before + 1);
    EXPECT_EQ(world.FindAll<Plain>().size(), 1u);
    EXPECT_EQ(Plain::Instance(), made);
    EXPECT_EQ(Plain::instance(), made);
}

TEST_F(SingletonTest, WithoutCreationOnDemandNothingIsCreated) {
    struct Case {
        const char* name;
        bool (*read)();
    };
    const Case cases[] = {
        {"kept alive",
         [] {
             Prepare<Manual>();
             return bool(Manual::Instance());
         }},
        {"not kept alive",
         [] {
             Prepare<ManualTransient>();
             return bool(ManualTransient::Instance());
         }},
        {"inherited configuration",
         [] {
             Prepare<InheritsManual>();
             return bool(InheritsManual::Instance());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, so a row is judged just by what its own read does.
        const size_t before = world.ObjectCount();
        EXPECT_FALSE(c.read());
        EXPECT_EQ(world.ObjectCount(), before);
    }
}

TEST_F(SingletonTest, InstantiateCreatesOnTheTargetEvenWithoutCreationOnDemand) {
    Prepare<Manual>();
    engine::Handle<engine::SceneObject> target(world.CreateObject("Target"));
    // Creation on demand concerns reads. This explicit call creates the component regardless, and
    // puts it on the given target because no candidate was passed.
    Manual::Instantiate(nullptr, target.Get());
    ASSERT_TRUE(Manual::Instance());
    EXPECT_EQ(&Manual::Instance()->Owner(), target.Get());
    EXPECT_TRUE(target->IsPersistent());

    // Registered and ignoring newcomers: the candidate goes, nothing is created.
    engine::Handle<engine::SceneObject> other(world.CreateObject("Other", nullptr, world.ActiveScene()));
    engine::Handle<Manual> candidate(other->AddComponent<Manual>());
    const size_t before = world.ObjectCount();
    Manual::Instantiate(candidate.Get(), nullptr);
    rt.Step();
    EXPECT_FALSE(candidate);
    // Just the candidate component is removed, as Kill::Component asks, so the object that carried
    // it still counts.
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_EQ(&Manual::Instance()->Owner(), target.Get());
}

TEST_F(SingletonTest, AnInstanceThatIsNotKeptAliveGoesWithItsScene) {
    struct Case {
        const char* name;
        // Adding the component is enough to apply the keep-alive mode; neither row reads
        // Instance().
        bool (*prepareAndCreate)(engine::SceneObject&); // true when the instance should survive
    };
    const Case cases[] = {
        {"kept alive",
         [](engine::SceneObject& o) {
             Prepare<Plain>();
             o.AddComponent<Plain>();
             return true;
         }},
        {"not kept alive",
         [](engine::SceneObject& o) {
             Prepare<Transient>();
             o.AddComponent<Transient>();
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int level = world.AddScene("Level");
        engine::SceneObject* holder = world.CreateObject("Holder", nullptr, level);
        const bool survives = c.prepareAndCreate(*holder);
        engine::Handle<engine::SceneObject> held(holder);
        // Destroys what still belongs to the scene. The kept-alive holder has left it by now and
        // survives, while the other goes with it.
        world.UnloadSceneObjects(level);
        EXPECT_EQ(bool(held), survives);
    }
    // The unload destroyed the registered Transient, so the hook ran once and the registration was
    // cleared.
    EXPECT_EQ(Transient::uninstantiated, 1);
    // The next read searches and, by configuration, creates a new one.
    ASSERT_TRUE(Transient::Instance());
    EXPECT_EQ(Transient::Instance()->Owner().Name(), "Formhand.Tests.Singletons.Transient");
}

TEST_F(SingletonTest, AfterQuittingNothingIsCreated) {
    Prepare<Plain>();
    ASSERT_TRUE(Plain::Instance());
    // Empties the world and marks the class as quitting. Plain is normally created on demand, so
    // the empty read below shows that quitting takes precedence.
    rt.Shutdown();
    EXPECT_TRUE(Plain::IsQuitting());
    EXPECT_FALSE(Plain::Instance());
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(SingletonOrder, ServiceBasesRunEarlyAndSubclassesInheritIt) {
    Prepare<Plain>();
    namespace H = TovrinTools::Core::Helpers;
    // Lower numbers run earlier, so the services at -1100 come before ordinary singletons at
    // -1000.
    const std::pair<const engine::TypeInfo*, int> cases[] = {
        {engine::TypeRegistry::Instance().Of<Plain>(), -1000},
        {engine::TypeRegistry::Instance().Of<H::AppVersion>(), -1100},
        {engine::TypeRegistry::Instance().Of<H::Device>(), -1100},
        {engine::TypeRegistry::Instance().Of<Helpers::StateMachineUpdater>(), -1100},
    };
    for (const auto& [type, order] : cases) {
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->executionOrder, order) << type->fullName;
    }
}

} // namespace singleton_test
