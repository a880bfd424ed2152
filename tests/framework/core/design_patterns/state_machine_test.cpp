/*
 * Drives a state machine whose states are components and checks which calls reach which state, and
 * in what order. States write their calls to the log of the machine they reach through Context(),
 * so a test can compare one sequence across several states. The fixture puts two Walk states, a
 * Sprint and the machine on one object, and activating it lets the machine collect them. Tests
 * then switch states by type or through the state itself and run frames. The last test covers the
 * updater that relays the moments of a frame to listeners.
 */
#include "framework/core/design_patterns/state_machine.h"

#include <gtest/gtest.h>

#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/state_machine_updater.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace state_machine_test {

using namespace TovrinTools::Core::DesignPatterns;

struct Machine : StateMachineComponent<Machine> {
    std::vector<std::string> log;
};

// Writes each call to the machine's log; ending also notes which state the machine reports meanwhile.
struct Moving : State<Machine> {
    virtual const char* Tag() const = 0;
    // Works only once the state has a machine, as Context() is dereferenced. The inner parentheses
    // build a std::string first; Tag() + "." would try to add two pointers.
    void Note(const std::string& what) { Context()->log.push_back(Tag() + ("." + what)); }
    void StartState() override {
        State::StartState();
        Note("start");
    }
    void EndState() override {
        // Asks the machine and not this object, so the note proves what is current during the
        // call. "Walk.end(current Walk)" means the old state is still current while it ends.
        auto* current = dynamic_cast<Moving*>(Context()->State().Get());
        Note(std::string("end(current ") + (current ? current->Tag() : "none") + ")");
        // The base call comes last, so the note above is taken before the base class does its part
        // of ending.
        State::EndState();
    }
    void UpdateState() override { Note("update"); }
    void FixedUpdateState() override { Note("fixed"); }
    void LateUpdateState() override { Note("late"); }
};
struct Walk : Moving {
    const char* Tag() const override { return "Walk"; }
};
struct Sprint : Moving {
    const char* Tag() const override { return "Sprint"; }
};
struct Swim : Moving {
    const char* Tag() const override { return "Swim"; }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Machine, engine::Component>("Formhand.Tests.States.Machine", "Formhand.Tests");
    // Cannot be created itself, but is registered so that a test can ask for it by type and see
    // that a base class matches no state.
    reg.Register<Moving, engine::Component>("Formhand.Tests.States.Moving", "Formhand.Tests");
    reg.Register<Walk, Moving>("Formhand.Tests.States.Walk", "Formhand.Tests");
    reg.Register<Sprint, Moving>("Formhand.Tests.States.Sprint", "Formhand.Tests");
    reg.Register<Swim, Moving>("Formhand.Tests.States.Swim", "Formhand.Tests");
});

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built inactive so that the machine's creation sees every state of the object.
        engine::SceneObject* o = rt.GetWorld().CreateObject("Machine");
        o->SetActive(false);
        walk = o->AddComponent<Walk>();
        sprint = o->AddComponent<Sprint>();
        secondWalk = o->AddComponent<Walk>();
        machine = o->AddComponent<Machine>();
        o->SetActive(true);
    }
    // The name must be one registered above, because the lookup result is dereferenced directly.
    const engine::TypeInfo& TypeOf(const char* name) {
        return *engine::TypeRegistry::Instance().FindByName(std::string("Formhand.Tests.States.") + name);
    }

    testsupport::TempDir dir;
    engine::StandardRuntime rt{testsupport::ConfigFor("tests/fixtures/framework/singletons", dir)};
    // Handles let a test destroy a state without leaving a dangling pointer in the fixture.
    engine::Handle<Walk> walk, secondWalk;
    engine::Handle<Sprint> sprint;
    engine::Handle<Machine> machine;
};

TEST_F(StateMachineTest, CreationCollectsTheStatesInComponentOrderAndStartsNone) {
    const std::vector<engine::Handle<State<Machine>>> expected{walk, sprint, secondWalk};
    EXPECT_EQ(machine->States(), expected);
    EXPECT_FALSE(machine->State());
    EXPECT_EQ(walk->Context(), machine);
    rt.RunFrames(3);
    EXPECT_TRUE(machine->log.empty());
}

TEST_F(StateMachineTest, SwitchingEndsTheOldStateBeforeStartingTheNew) {
    struct Case {
        const char* name;
        std::vector<const char*> switches; // class names; "-" disables the current state
        std::vector<std::string> log;
        const char* current; // nullptr: no current state
    };
    // Switching to the class already current does nothing. Neither Swim, which has no component
    // here, nor Moving, which is just a base class, matches a state, so the current state stays
    // and nothing is logged.
    const Case cases[] = {
        {"to the current state", {"Walk", "Walk"}, {"Walk.start"}, "Walk"},
        {"from one to another",
         {"Walk", "Sprint"},
         {"Walk.start", "Walk.end(current Walk)", "Sprint.start"},
         "Sprint"},
        {"disable the current", {"Sprint", "-"}, {"Sprint.start", "Sprint.end(current Sprint)"}, nullptr},
        {"a class with no state here", {"Walk", "Swim"}, {"Walk.start"}, "Walk"},
        {"a base class of the states", {"Moving"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends whatever the previous row left current. That may write an end line, so the log is
        // cleared after this call and not before.
        machine->SwitchToState(nullptr);
        machine->log.clear();
        for (const char* s : c.switches) {
            if (std::string(s) == "-")
                dynamic_cast<Moving*>(machine->State().Get())->DisableState();
            else
                machine->SwitchToState(TypeOf(s));
        }
        EXPECT_EQ(machine->log, c.log);
        auto* current = dynamic_cast<Moving*>(machine->State().Get());
        // Turns null into an empty string on both sides, so the tags are compared by content and
        // "no current state" can be compared too.
        EXPECT_EQ(std::string(current ? current->Tag() : ""), std::string(c.current ? c.current : ""));
        if (current) {
            EXPECT_TRUE(current->Activate());
        }
    }
}

TEST_F(StateMachineTest, TwoStatesOfOneClassGiveTheFirstAdded) {
    EXPECT_EQ(machine->GetState(TypeOf("Walk")), engine::Handle<State<Machine>>(walk));
    EXPECT_EQ(machine->GetState<Walk>(), walk);
    // Lookup goes by exact class: both Walk and Sprint derive from Moving, yet neither is
    // returned.
    EXPECT_FALSE(machine->GetState(TypeOf("Moving")));
}

TEST_F(StateMachineTest, OnlyTheCurrentStateIsCalledEachMoment) {
    walk->EnableState();
    rt.RunFrames(3); // 1/60 s frames, 0.02 s physics steps: steps in the second and third frames
    // Frames end at about 0.017, 0.033 and 0.05 s, and physics steps fall at 0.02 and 0.04 s. So
    // the first frame has no fixed call, and in the other two it comes before the update.
    const std::vector<std::string> expected{"Walk.start", "Walk.update", "Walk.late",
                                            "Walk.fixed", "Walk.update", "Walk.late",
                                            "Walk.fixed", "Walk.update", "Walk.late"};
    EXPECT_EQ(machine->log, expected);
    walk->DisableState();
    machine->log.clear();
    rt.RunFrames(3);
    EXPECT_TRUE(machine->log.empty());
    EXPECT_FALSE(walk->Activate());
}

TEST_F(StateMachineTest, AStateAddedLaterKnowsItsContextButRunsOnlyWhenSwitchedTo) {
    // Sits on another object, so the machine did not collect it; AddState is what gives it its
    // context.
    engine::Handle<Swim> swim(rt.GetWorld().CreateObject("Elsewhere")->AddComponent<Swim>());
    machine->AddState(swim.Get());
    EXPECT_EQ(swim->Context(), machine);
    EXPECT_FALSE(swim->Activate());
    rt.Step();
    EXPECT_TRUE(machine->log.empty());
    machine->SwitchToState(TypeOf("Swim"));
    // The start is logged by the switch itself, with no frame in between.
    EXPECT_EQ(machine->log, std::vector<std::string>{"Swim.start"});

    // Removed from the list, it stays current until a switch replaces it.
    machine->RemoveState(swim.Get());
    EXPECT_EQ(machine->State(), engine::Handle<State<Machine>>(swim));
    EXPECT_FALSE(machine->GetState(TypeOf("Swim")));
}

TEST_F(StateMachineTest, ADestroyedCurrentStateStopsQuietly) {
    walk->EnableState();
    rt.GetWorld().DestroyImmediate(walk.Get());
    // Drops the start line and anything the destruction may have written, so the check covers just
    // what follows.
    machine->log.clear();
    rt.RunFrames(2);
    // The old state is gone, so no end is logged for it and the new one simply starts.
    machine->SwitchToState(TypeOf("Sprint"));
    EXPECT_EQ(machine->log, std::vector<std::string>{"Sprint.start"});
}

TEST(StateMachineUpdater, RelaysEachMomentInFrameOrder) {
    testsupport::TempDir dir;
    engine::StandardRuntime rt(testsupport::ConfigFor("tests/fixtures/framework/singletons", dir));
    auto* updater = rt.GetWorld().CreateObject("Updater")->AddComponent<Helpers::StateMachineUpdater>();
    std::string calls;
    updater->OnUpdate.AddListener(Listener<>::Of([&calls] { calls += 'u'; }));
    updater->OnFixedUpdate.AddListener(Listener<>::Of([&calls] { calls += 'f'; }));
    // Kept in a variable because the same listener is needed again to remove it.
    const auto late = Listener<>::Of([&calls] { calls += 'l'; });
    updater->OnLateUpdate.AddListener(late);
    rt.RunFrames(3);
    // Splits by frame into "ul", "ful" and "ful": the first frame is shorter than a physics step.
    // The fourth frame reaches the step at 0.06 s, which gives "fu" once the late listener is
    // removed.
    EXPECT_EQ(calls, "ulfulful");
    updater->OnLateUpdate.RemoveListener(late);
    calls.clear();
    rt.Step();
    EXPECT_EQ(calls, "fu");
}

} // namespace state_machine_test
