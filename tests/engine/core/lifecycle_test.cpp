/*
 * Checks when the world calls each moment of a component, in which order, and how searches and
 * subsystem lookups behave. The test components append a text to g_calls for each moment they
 * override; a test sets up objects, steps the runtime and compares what Take returns with the
 * expected list. Take also empties the list, so each comparison covers just the calls since the
 * last one. Hooks on Recorder let a test change the world while the world is still calling
 * components.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

// Shared by the component classes below and outliving each test's runtime, so it has to be emptied
// between tests.
std::vector<std::string> g_calls;

// Records every moment as "name:moment"; hooks let a test act from inside a moment.
class Recorder : public engine::Component {
public:
    std::string label = "r";
    std::function<void(Recorder&)> onFrame;
    std::function<void(Recorder&)> onCreate;

    void OnCreate() override {
        Log("create");
        if (onCreate)
            onCreate(*this);
    }
    void OnEnable() override { Log("enable"); }
    void OnDisable() override { Log("disable"); }
    void OnFirstFrame() override { Log("first"); }
    void OnFrame() override {
        Log("frame");
        if (onFrame)
            onFrame(*this);
    }
    void OnPhysicsStep() override { Log("step"); }
    void OnLateFrame() override { Log("late"); }
    void OnDestroyed() override { Log("destroyed"); }
    void OnQuit() override { Log("quit"); }

private:
    void Log(const char* moment) { g_calls.push_back(label + ":" + moment); }
};

class Early : public Recorder {
public:
    // A lower number goes earlier: an Early made after a plain Recorder is still called before it
    // in each moment.
    static constexpr int ExecutionOrder = -100;
};

// Classes that keep some of Component's empty moments: the world calls only the moments a class overrides.
class FrameOnly : public engine::Component {
public:
    void OnFrame() override { g_calls.push_back("frame-only:frame"); }
};
class HiddenSteps : public engine::Component {
private:
    // Access does not stop a virtual call through Component, but code outside the class cannot
    // name this override, so the world must notice it in some other way.
    void OnPhysicsStep() override { g_calls.push_back("hidden:step"); } // an override out of view
};
// It has no OnFrame of its own, so its frame call lands in FrameOnly's and logs
// "frame-only:frame".
class InheritsFrame : public FrameOnly {
public:
    void OnLateFrame() override { g_calls.push_back("inherits:late"); }
};
class Quiet : public engine::Component {};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Recorder, engine::Component>("Formhand.Tests.Lifecycle.LifecycleRecorder", "Formhand.Tests");
    reg.Register<Early, Recorder>("Formhand.Tests.Lifecycle.EarlyRecorder", "Formhand.Tests");
    reg.Register<FrameOnly, engine::Component>("Formhand.Tests.Lifecycle.FrameOnly", "Formhand.Tests");
    reg.Register<HiddenSteps, engine::Component>("Formhand.Tests.Lifecycle.HiddenSteps", "Formhand.Tests");
    reg.Register<InheritsFrame, FrameOnly>("Formhand.Tests.Lifecycle.InheritsFrame", "Formhand.Tests");
    reg.Register<Quiet, engine::Component>("Formhand.Tests.Lifecycle.Quiet", "Formhand.Tests");
});

class LifecycleTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Cleared after the base set-up, so that neither an earlier test nor the start of this
        // runtime leaves entries behind.
        g_calls.clear();
    }
    Recorder* Make(const std::string& label, engine::SceneObject* parent = nullptr) {
        // On an active object AddComponent runs OnCreate and OnEnable before it returns, so these
        // two are logged under "r" and later moments under the label set next.
        auto* r = World().CreateObject(label, parent)->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    std::vector<std::string> Take() {
        auto out = g_calls;
        g_calls.clear();
        return out;
    }
};

using Calls = std::vector<std::string>;

struct LateSubsystem : engine::Subsystem {
    const char* Name() const override { return "late"; }
};

TEST_F(LifecycleTest, ASubsystemAddedAfterALookupIsFoundByTheNextOne) {
    engine::Runtime& rt = *runtime;
    // Looking the class up before it exists matters: a remembered "not found" would make the
    // lookup after AddSubsystem fail.
    EXPECT_EQ(rt.GetSubsystem<LateSubsystem>(), nullptr);
    engine::Subsystem* first = rt.GetSubsystem<engine::Subsystem>();
    ASSERT_NE(first, nullptr);
    LateSubsystem* added = rt.AddSubsystem(std::make_unique<LateSubsystem>());
    EXPECT_EQ(rt.GetSubsystem<LateSubsystem>(), added);
    EXPECT_EQ(rt.GetSubsystem<engine::Subsystem>(), first); // the first of a base class stays the first
}

TEST_F(LifecycleTest, MomentsRunInFrameOrder) {
    // Added to an active object: created and enabled at once (the label is set after, hence "r").
    Make("a");
    EXPECT_EQ(Take(), (Calls{"r:create", "r:enable"}));
    runtime->Step(0.02f); // exactly one physics step
    // The first-frame call comes ahead of the physics step and is gone from the next frame's list.
    EXPECT_EQ(Take(), (Calls{"a:first", "a:step", "a:frame", "a:late"}));
    runtime->Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"a:step", "a:frame", "a:late"}));
}

TEST_F(LifecycleTest, InactiveObjectsAreCreatedWhenFirstActivated) {
    engine::SceneObject* o = World().CreateObject("o");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    // Nothing has run yet on the inactive object, so the label is in place before OnCreate, which
    // therefore logs "o:create" and not "r:create".
    r->label = "o";
    runtime->Step();
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"o:create", "o:enable"}));
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"o:disable", "o:enable"})); // created once only
}

TEST_F(LifecycleTest, ExecutionOrderOrdersEachMoment) {
    Make("late-made");
    auto* e = World().CreateObject("e")->AddComponent<Early>();
    e->label = "early";
    // Drops the create and enable entries, which were made under "r".
    Take();
    runtime->Step(0.02f);
    EXPECT_EQ(Take(), (Calls{"early:first", "late-made:first", "early:step", "late-made:step", "early:frame",
                             "late-made:frame", "early:late", "late-made:late"}));
}

TEST_F(LifecycleTest, EachMomentCallsTheClassesThatOverrideItInOrder) {
    Make("a");
    World().CreateObject("f")->AddComponent<FrameOnly>();
    World().CreateObject("h")->AddComponent<HiddenSteps>();
    World().CreateObject("q")->AddComponent<Quiet>();
    World().CreateObject("i")->AddComponent<InheritsFrame>();
    Make("b");
    runtime->Step(0.02f);
    // The first step used up the first-frame calls of a and b; the next one shows a plain frame.
    Take();
    runtime->Step(0.02f);
    // Within a moment the order is that of creation. The second "frame-only:frame" comes from the
    // InheritsFrame object, made after f and before b; Quiet overrides nothing and leaves no
    // trace.
    EXPECT_EQ(Take(), (Calls{"a:step", "hidden:step", "b:step", "a:frame", "frame-only:frame",
                             "frame-only:frame", "b:frame", "a:late", "inherits:late", "b:late"}));
}

TEST_F(LifecycleTest, ChangesFromInsideAMomentSkipNobodyAndRepeatNobody) {
    Recorder* a = Make("a");
    Recorder* b = Make("b");
    Recorder* c = Make("c");
    engine::Handle<Recorder> bRef(b);
    // Three steps of 1 ms make 3 ms in this test, less than the 20 ms of a physics step, so no
    // "step" entries mix into the lists.
    runtime->Step(0.001f);
    Take();
    // a destroys b at once, disables c and adds d during the per-frame calls.
    a->onFrame = [&](Recorder&) {
        if (auto* victim = bRef.Get())
            World().DestroyImmediate(&victim->Owner());
        c->SetEnabled(false);
        Make("d");
        // This stays last in the hook: the assignment destroys the lambda that is running, and its
        // captures with it.
        a->onFrame = nullptr;
    };
    runtime->Step(0.001f);
    // a goes first, so its hook acts before b and c have had their turn: b is destroyed and c
    // disabled without a frame or late call. d is created and enabled on the spot, still under
    // "r", but waits for the next step for its first-frame, frame and late calls.
    EXPECT_EQ(Take(),
              (Calls{"a:frame", "b:disable", "b:destroyed", "c:disable", "r:create", "r:enable", "a:late"}));
    runtime->Step(0.001f);
    const Calls next = Take();
    // c is missing because it is still disabled, not because it was skipped.
    EXPECT_EQ(next, (Calls{"d:first", "a:frame", "d:frame", "a:late", "d:late"}));
}

TEST_F(LifecycleTest, FirstFrameRunsOnceEvenAfterReenabling) {
    Recorder* a = Make("a");
    runtime->Step(0.001f);
    a->SetEnabled(false);
    a->SetEnabled(true);
    Take();
    runtime->Step(0.001f);
    EXPECT_EQ(Take(), (Calls{"a:frame", "a:late"}));
}

TEST_F(LifecycleTest, DestroyingAParentDisablesThenDestroysParentsFirst) {
    engine::SceneObject* p = World().CreateObject("p");
    auto* rp = p->AddComponent<Recorder>();
    rp->label = "p";
    Make("child", p);
    Take();
    World().Destroy(p);
    runtime->Step(0.001f);
    const Calls calls = Take();
    // Destroy waits for the end of the step, so the two recorders first log first, frame and late,
    // six entries in all. The four from the destruction come after them, which also keeps end() -
    // 4 inside the list.
    const Calls tail(calls.end() - 4, calls.end());
    // Both are disabled before either is destroyed, and the parent leads in each pass.
    EXPECT_EQ(tail, (Calls{"p:disable", "child:disable", "p:destroyed", "child:destroyed"}));
}

TEST_F(LifecycleTest, QuitTellsEveryActiveComponentThenDestroysAll) {
    Make("a");
    engine::SceneObject* hidden = World().CreateObject("hidden");
    hidden->AddComponent<Recorder>()->label = "hidden";
    // Deactivated after being created: it is already disabled, so quitting brings it no quit or
    // disable call, yet it still gets its destroyed call.
    hidden->SetActive(false);
    Take();
    runtime->Shutdown();
    EXPECT_EQ(Take(), (Calls{"a:quit", "a:disable", "a:destroyed", "hidden:destroyed"}));
}

TEST_F(LifecycleTest, SearchesFindActiveComponentsInCreationOrder) {
    Recorder* first = Make("first");
    Recorder* second = Make("second");
    engine::SceneObject* off = World().CreateObject("off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    EXPECT_EQ(World().FindFirst<Recorder>(), first);
    EXPECT_EQ(World().FindAll<Recorder>().size(), 2u);
    // Passing true counts the component on the inactive object too, which makes three instead of
    // two.
    EXPECT_EQ(World().FindAll<Recorder>(true).size(), 3u);
    World().DestroyImmediate(&first->Owner());
    // The search was answered with first before, so this fails if that answer outlives the
    // component.
    EXPECT_EQ(World().FindFirst<Recorder>(), second);

    engine::SceneObject* root = World().CreateObject("root");
    engine::SceneObject* mid = World().CreateObject("mid", root);
    auto* deep = World().CreateObject("deep", mid)->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), deep);
    // The search upwards starts at the object itself; from mid it finds nothing, because deep lies
    // below it.
    EXPECT_EQ(deep->Owner().GetComponentInParent<Recorder>(), deep);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, SearchesByClassFollowTheClassHierarchy) {
    engine::SceneObject* o = World().CreateObject("o");
    auto* early = o->AddComponent<Early>();
    auto* plain = o->AddComponent<Recorder>();
    // Asked twice per class, so the remembered answers are exercised as well as the first ones.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(o->GetComponent<Recorder>(), early); // a derived class counts as its base
        EXPECT_EQ(o->GetComponent<Early>(), early);    // but not the other way round
        EXPECT_EQ(o->GetComponents<Recorder>(), (std::vector<Recorder*>{early, plain}));
        EXPECT_EQ(o->GetComponents<Early>().size(), 1u);
        EXPECT_EQ(o->GetComponent<engine::Component>(), early);
    }
}

} // namespace
