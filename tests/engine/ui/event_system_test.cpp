/*
 * Sends pointer events at canvas positions and checks which objects receive them, in which order,
 * and what scene data can bind to them. Recorders write to one shared log, so a test can compare
 * the order of events across objects. The first group builds its elements in code around two
 * images, A and B; the second loads a small scene from JSON and follows its bindings to a counter
 * component. The components defined here are registered by name at startup, which is what lets the
 * scene data refer to them.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/test_registration.h"

namespace uitest {

// Records every pointer event it receives as "<object>:<event>".
class Recorder : public engine::Component, public engine::PointerReceiver {
public:
    // One list serves all recorders, which keeps the order between objects. It outlives a test, so
    // the fixture and the tests clear it.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    void Note(const char* what) { Log().push_back(Name() + ":" + what); }
    void OnPointerEnter(const engine::PointerEventData&) override { Note("enter"); }
    void OnPointerExit(const engine::PointerEventData&) override { Note("exit"); }
    void OnPointerDown(const engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(const engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(const engine::PointerEventData&) override { Note("click"); }
    void OnBeginDrag(const engine::PointerEventData&) override { Note("begin"); }
    void OnDrag(const engine::PointerEventData&) override { Note("drag"); }
    void OnEndDrag(const engine::PointerEventData&) override { Note("end"); }
};

// A target for designer-bound calls.
class ClickCounter : public engine::Component {
public:
    // The names given here are the ones scene data writes under "method"; a name not bound here is
    // refused at load. The two fields are not described.
    static void Describe(engine::TypeBuilder<ClickCounter>& t) {
        engine::BindMethod(t, "Count", &ClickCounter::Count);
        engine::BindMethod(t, "Dragged", &ClickCounter::Dragged);
    }
    void Count() { ++clicks; }
    // Takes the event data, unlike Count, so a binding to it also shows that the data is passed
    // on. Each call overwrites the last position.
    void Dragged(const engine::PointerEventData& data) { lastDrag = data.position; }
    int clicks = 0;
    engine::Vec2 lastDrag{0.0f};
};

// Goes away when released, as a button that closes its screen.
class Closer : public engine::Component, public engine::PointerReceiver {
public:
    void OnPointerUp(const engine::PointerEventData&) override {
        // This destroys the component while its own handler runs, so nothing after this line may
        // touch a member.
        engine::TheWorld().DestroyImmediate(&Owner());
    }
    // A release in place is normally followed by a click on the same target, which by then no
    // longer exists.
    void OnPointerClick(const engine::PointerEventData&) override {
        ADD_FAILURE() << "clicked after closing";
    }
};

// A trigger that takes over the press and leaves the other events to its base.
class PressOnly : public engine::EventTrigger {
public:
    static void Describe(engine::TypeBuilder<PressOnly>& t) { (void)t; }
    // The base handler is not called, so listeners added for Down on this trigger stay silent.
    void OnPointerDown(const engine::PointerEventData&) override { ++downs; }
    int downs = 0;
};

// The constant exists for its initializer, which runs as the program starts. The second type
// argument names the base, so PressOnly is registered as a kind of EventTrigger.
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Recorder, engine::Component>("Formhand.Tests.UI.PointerRecorder", "Formhand.Tests");
    reg.Register<ClickCounter, engine::Component>("Formhand.Tests.UI.ClickCounter", "Formhand.Tests");
    reg.Register<Closer, engine::Component>("Formhand.Tests.UI.Closer", "Formhand.Tests");
    reg.Register<PressOnly, engine::EventTrigger>("Formhand.Tests.UI.PressOnly", "Formhand.Tests");
});

namespace {

using engine::InputEventKind;
using engine::Vec2;
using Kind = InputEventKind;

// A spans x 0 to 200 and B spans 400 to 600, both from y 0 to 200. The gap between them is where
// tests put a pointer over nothing.
class EventSystemTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Recorder::Log().clear();
        canvas = MakeCanvas();
        a = MakeImage("A", canvas, {0, 0}, {200, 200});
        a->AddComponent<Recorder>();
        b = MakeImage("B", canvas, {400, 0}, {600, 200});
        b->AddComponent<Recorder>();
    }
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* a = nullptr;
    engine::SceneObject* b = nullptr;
};

// The element pressed owns the press: it gets the drag events and the release wherever the pointer
// goes, while enter and exit follow what is under the pointer. A click needs the release to be
// over the pressed element, even after a drag that left it and came back.
TEST_F(EventSystemTest, ReleaseGoesToThePressTargetAndClickOnlyWhenStillOverIt) {
    struct Step {
        Kind kind;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // In "drag onto another element" the move from 100 to 500 first gives A:exit and B:enter, then
    // A:begin and A:drag. The release goes to A with no click, and B only sees the finger leave.
    // The wobble moves 5 across and 3 up, about 5.8 in all, which is too little to begin a drag. A
    // press on nothing has no owner, so moving onto A gives enter but no release.
    const Case cases[] = {
        {"press and release in place",
         {{Kind::PointerDown, {100, 100}}, {Kind::PointerUp, {100, 100}}},
         {"A:enter", "A:down", "A:up", "A:click", "A:exit"}},
        {"drag off and release outside",
         {{Kind::PointerDown, {100, 100}}, {Kind::PointerMove, {300, 100}}, {Kind::PointerUp, {300, 100}}},
         {"A:enter", "A:down", "A:exit", "A:begin", "A:drag", "A:up", "A:end"}},
        {"drag onto another element",
         {{Kind::PointerDown, {100, 100}}, {Kind::PointerMove, {500, 100}}, {Kind::PointerUp, {500, 100}}},
         {"A:enter", "A:down", "A:exit", "B:enter", "A:begin", "A:drag", "A:up", "A:end", "B:exit"}},
        {"drag off and back",
         {{Kind::PointerDown, {100, 100}},
          {Kind::PointerMove, {300, 100}},
          {Kind::PointerMove, {150, 100}},
          {Kind::PointerUp, {150, 100}}},
         {"A:enter", "A:down", "A:exit", "A:begin", "A:drag", "A:enter", "A:drag", "A:up", "A:click", "A:end",
          "A:exit"}},
        {"a small wobble is no drag",
         {{Kind::PointerDown, {100, 100}}, {Kind::PointerMove, {105, 103}}, {Kind::PointerUp, {105, 103}}},
         {"A:enter", "A:down", "A:up", "A:click", "A:exit"}},
        {"press on nothing",
         {{Kind::PointerDown, {300, 100}}, {Kind::PointerMove, {100, 100}}, {Kind::PointerUp, {100, 100}}},
         {"A:enter", "A:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row ends with the finger lifted and over nothing, so clearing the log is enough to
        // start the next one.
        Recorder::Log().clear();
        for (const Step& s : c.steps)
            Pointer(s.kind, s.at, 1);
        // A finger: lifting it leaves what it was over.
        EXPECT_EQ(Recorder::Log(), c.expected);
    }
}

TEST_F(EventSystemTest, TheMouseStaysOverAnElementAfterReleaseAndAFingerLeavesIt) {
    Pointer(Kind::PointerDown, {100, 100}, 0);
    Pointer(Kind::PointerUp, {100, 100}, 0);
    // Pointer 0 acts as the mouse here: the click comes last, with no exit after it.
    EXPECT_EQ(Recorder::Log().back(), "A:click");
    Recorder::Log().clear();
    Pointer(Kind::PointerDown, {500, 100}, 2);
    Pointer(Kind::PointerUp, {500, 100}, 2);
    // No "A:exit" appears although pointer 0 was left over A, so each pointer keeps its own record
    // of what it is over.
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:click", "B:exit"}));
}

TEST_F(EventSystemTest, TheTopmostElementTakesThePointer) {
    // C on a canvas drawn later, created first; D above A takes pointer events but reacts to none.
    engine::SceneObject* top = MakeCanvas(1);
    // Covers the right half of B, from 500 to 600, so the point at 550 tells which canvas wins.
    engine::SceneObject* c = MakeImage("C", top, {500, 0}, {700, 200});
    c->AddComponent<Recorder>();
    // Overlaps A from 150 to 200 and B from 400 to 450, and is made after both on the same canvas,
    // so it lies above them.
    engine::SceneObject* overlap = MakeImage("AB", canvas, {150, 0}, {450, 200});
    overlap->AddComponent<Recorder>();
    MakeImage("D", canvas, {0, 150}, {100, 200});
    MakeImage("Label", a, {0, 0}, {50, 50}); // reacts through A

    struct Case {
        Vec2 at;
        const char* receiver; // null: nothing receives
    };
    // The point (50, 175) lies on both D and A. D is on top and has no receiver on itself or above
    // it, so the result is nothing, and the search does not go on to A beneath. At (25, 25) the
    // label is hit, and the event climbs to its parent A.
    const Case cases[] = {
        {{100, 100}, "A"},    {{175, 100}, "AB"}, {{420, 100}, "AB"},    {{550, 100}, "C"},
        {{50, 175}, nullptr}, {{25, 25}, "A"},    {{800, 100}, nullptr},
    };
    auto& events = In().Events();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.at.x) + "," + std::to_string(k.at.y));
        engine::SceneObject* r = events.ReceiverAt(k.at);
        EXPECT_EQ(r ? r->Name() : std::string("nothing"), k.receiver ? k.receiver : "nothing");
    }
    // Elements that take no pointer events let it through.
    overlap->GetComponent<engine::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(events.ReceiverAt({175, 100})->Name(), "A");
    overlap->SetActive(false);
    // Only the image is disabled; the recorder on C stays enabled. The image is what a pointer
    // hits, so B beneath it is found.
    c->GetComponent<engine::Image>()->SetEnabled(false);
    EXPECT_EQ(events.ReceiverAt({550, 100})->Name(), "B");
}

TEST_F(EventSystemTest, AButtonClicksThroughItsLabelWhileInteractable) {
    engine::SceneObject* buttonObject = MakeImage("Button", canvas, {0, 1000}, {300, 1100});
    auto* button = buttonObject->AddComponent<engine::Button>();
    MakeRect("Label", buttonObject, {0, 0}, {300, 100})->AddComponent<engine::Text>()->SetText("Go");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The same press is made twice. While not interactable the button still counts as pressed but
    // does not click, so the total stays at 1.
    for (bool interactable : {true, false}) {
        button->SetInteractable(interactable);
        Pointer(Kind::PointerDown, {150, 1050});
        EXPECT_TRUE(button->IsPressed());
        Pointer(Kind::PointerUp, {150, 1050});
        EXPECT_FALSE(button->IsPressed());
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ADestroyedPressTargetEndsThePressQuietly) {
    Pointer(Kind::PointerDown, {100, 100});
    // A is destroyed between press and move, so it gets no exit, drag or release. The press does
    // not pass to B either, which only sees the pointer enter.
    W().DestroyImmediate(a);
    Pointer(Kind::PointerMove, {500, 100});
    Pointer(Kind::PointerUp, {500, 100});
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"A:enter", "A:down", "B:enter"}));
}

TEST_F(EventSystemTest, AnElementThatDestroysItselfOnReleaseEndsThePressQuietly) {
    MakeImage("Close", canvas, {0, 1500}, {200, 1700})->AddComponent<Closer>();
    Pointer(Kind::PointerDown, {100, 1600});
    Pointer(Kind::PointerUp, {100, 1600});
    EXPECT_EQ(W().FindObject("Close"), nullptr);
    // A new press on A must start as usual, which shows that nothing of the ended press is left
    // behind. The closed element has no recorder, so the log holds only A's events.
    Pointer(Kind::PointerDown, {100, 100});
    EXPECT_EQ(Recorder::Log(), (std::vector<std::string>{"A:enter", "A:down"}));
}

TEST_F(EventSystemTest, ADerivedTriggerReplacesOnlyTheHandlersItOverrides) {
    auto* trigger = MakeImage("Pad", canvas, {0, 1500}, {200, 1700})->AddComponent<PressOnly>();
    int baseDowns = 0, baseUps = 0;
    // Down is overridden and must not reach this listener, while Up is left to the base and must
    // reach the next one.
    trigger->EventFor(engine::PointerEventKind::Down).AddListener([&] { ++baseDowns; });
    trigger->EventFor(engine::PointerEventKind::Up).AddListener([&] { ++baseUps; });
    Pointer(Kind::PointerDown, {100, 1600});
    Pointer(Kind::PointerUp, {100, 1600});
    EXPECT_EQ(trigger->downs, 1);
    EXPECT_EQ(baseDowns, 0);
    EXPECT_EQ(baseUps, 1);
}

class DesignerBindingTest : public RuntimeFixture {
protected:
    // The document comes from memory; "menu.json" is the name that the error messages begin with.
    std::vector<engine::SceneObject*> Load(const engine::Json& doc) {
        engine::SceneLoader loader(W(), Rt().GetAssets());
        return loader.LoadScene(doc, "menu.json", W().ActiveScene());
    }
    // Braced lists of pairs that start with a string become JSON objects, and other lists become
    // arrays. The order matters, because the expected messages name places by index: the button is
    // children[1], with Image, Button and EventTrigger as components 0, 1 and 2. The button covers
    // 200 by 200 from the canvas corner, so the points pressed below fall on it.
    static engine::Json Scene(const engine::Json& buttonFields, const engine::Json& triggerFields) {
        return {
            {"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "Controller"}, {"components", {{{"type", "ClickCounter"}, {"id", "counter"}}}}},
                 {{"name", "Button"},
                  {"rect",
                   {{"anchorMin", {0, 0}},
                    {"anchorMax", {0, 0}},
                    {"pivot", {0, 0}},
                    {"sizeDelta", {200, 200}},
                    {"anchoredPosition", {0, 0}}}},
                  {"components",
                   {{{"type", "Image"}},
                    {{"type", "Button"}, {"fields", buttonFields}},
                    {{"type", "EventTrigger"}, {"fields", triggerFields}}}}}}}}}}};
    }
};

TEST_F(DesignerBindingTest, SceneDataBindsClicksAndPointerEventsToMethods) {
    Load(Scene(
        {{"onClick", {{{"target", "counter"}, {"method", "Count"}}}}},
        {{"_triggers", {{{"event", "Drag"}, {"calls", {{{"target", "counter"}, {"method", "Dragged"}}}}}}}}));
    auto* counter = W().FindFirst<ClickCounter>();
    ASSERT_NE(counter, nullptr);
    Pointer(Kind::PointerDown, {50, 50});
    // Moving from (50, 50) to (120, 90) is about 81 units, enough for a drag, yet still on the
    // button. One press therefore gives both a drag and a click.
    Pointer(Kind::PointerMove, {120, 90});
    Pointer(Kind::PointerUp, {120, 90});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->lastDrag, Vec2(120, 90));

    // A copy's calls go to the copy's own counter.
    engine::SceneObject* copy = W().Instantiate(*W().FindObject("Canvas"));
    // The copy lies in the same place, so the original is hidden to let the presses reach the
    // copy. It is not destroyed, which keeps the counter pointer valid.
    W().FindObject("Canvas")->SetActive(false);
    Rt().Step();
    Pointer(Kind::PointerDown, {50, 50});
    Pointer(Kind::PointerUp, {50, 50});
    EXPECT_EQ(counter->clicks, 1);
    // The original already stood at 1 when it was copied. Its count is not among the described
    // members, so the copy starts at 0 and this one click makes 1; a copied count would give 2.
    EXPECT_EQ(copy->GetComponentInChildren<ClickCounter>()->clicks, 1);
}

TEST_F(DesignerBindingTest, MalformedBindingsNameTheFileAndTheField) {
    struct Case {
        // These go to Scene as the fields of the button and of the trigger. Each row breaks one of
        // them and leaves the other an empty object, so the message can only come from the broken
        // one.
        engine::Json button, trigger;
        std::string message;
    };
    // The path in a message leads to the part at fault: an unknown method or id points at the
    // call's target, a call without a method at the whole entry, and an unknown event at its
    // "event" field.
    const Case cases[] = {
        {{{"onClick", {{{"target", "counter"}, {"method", "Nope"}}}}},
         engine::Json::object(),
         "menu.json: objects[0].children[1].components[1].fields.onClick[0].target: ClickCounter has no "
         "method "
         "\"Nope\" to call"},
        {{{"onClick", {{{"target", "counter"}}}}},
         engine::Json::object(),
         "menu.json: objects[0].children[1].components[1].fields.onClick[0]: expected a call as {\"target\": "
         "ID, "
         "\"method\": NAME}"},
        {{{"onClick", {{{"target", "nobody"}, {"method", "Count"}}}}},
         engine::Json::object(),
         "menu.json: objects[0].children[1].components[1].fields.onClick[0].target: no Component with the id "
         "\"nobody\" in this file"},
        {engine::Json::object(),
         {{"_triggers", {{{"event", "Hover"}}}}},
         "menu.json: objects[0].children[1].components[2].fields._triggers[0].event: expected one of "
         "PointerEnter, "
         "PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag"},
    };
    for (const Case& c : cases) {
        try {
            Load(Scene(c.button, c.trigger));
            ADD_FAILURE() << "loaded: " << c.message;
        } catch (const engine::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace uitest
