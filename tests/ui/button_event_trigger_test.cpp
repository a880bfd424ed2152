/*
 * Drives the button's pointer relay through the input system and records which of its
 * notifications arrive. The relay belongs to the button and already carries the button's own
 * listeners, so removing listeners here also cuts the button off from presses or releases.
 */
#include <string>
#include <vector>

#include "tests/ui/widget_fixture.h"

namespace {

using engine::InputEventKind;

class ButtonEventTriggerTest : public uitest::WidgetTest {
protected:
    // Listens to the button's relay, writing what it hears into `heard`.
    void Listen() {
        formhand::ui::ButtonEventTrigger* relay = button->trigger.Get();
        // A fatal assertion leaves just this helper; the test that called it goes on.
        ASSERT_NE(relay, nullptr);
        relay->down.AddListener([this] { heard.push_back("down"); });
        relay->up.AddListener([this] { heard.push_back("up"); });
        relay->released.AddListener([this] { heard.push_back("released"); });
    }
    std::vector<std::string> heard;
};

TEST_F(ButtonEventTriggerTest, ThePressedButtonAddedItsRelayToItsOwnObject) {
    ASSERT_TRUE(button->trigger);
    EXPECT_EQ(&button->trigger->Owner(), &button->Owner());
    EXPECT_FALSE(button->trigger->on);
}

TEST_F(ButtonEventTriggerTest, ARelayTellsDownUpAndReleasedInThatOrder) {
    struct Case {
        const char* name;
        bool clear;
        engine::Vec2 releaseAt;
        std::vector<std::string> expected;
    };
    // Moving off before the release sets `on` to false, which suppresses "up" but not "released".
    const Case cases[] = {
        {"released over the button", false, kOnButton, {"down", "up", "released"}},
        {"dragged off and released", false, kOffButton, {"down", "released"}},
        {"after Clear", true, kOnButton, {"released"}},
    };
    for (const Case& c : cases) {
        // A new runtime per case brings a new button and relay, so listeners from the case before
        // cannot add entries.
        Start(engine::Time::kDefaultFrameDelta);
        heard.clear();
        Listen();
        // Must follow Listen, since Clear drops the listeners present at that moment.
        if (c.clear)
            button->trigger->Clear();
        Pointer(InputEventKind::PointerMove, kOnButton);
        EXPECT_TRUE(button->trigger->on) << c.name;
        Pointer(InputEventKind::PointerDown, kOnButton);
        Pointer(InputEventKind::PointerMove, c.releaseAt);
        Pointer(InputEventKind::PointerUp, c.releaseAt);
        EXPECT_EQ(heard, c.expected) << c.name;
    }
}

TEST_F(ButtonEventTriggerTest, WithoutListenersThePointerOnlyMovesTheOverFlag) {
    formhand::ui::ButtonEventTrigger* relay = button->trigger.Get();
    // This also removes the listener through which OnCreate routes presses to the button's Press.
    relay->down.RemoveAllListeners();
    relay->released.RemoveAllListeners();
    Pointer(InputEventKind::PointerMove, kOnButton);
    EXPECT_TRUE(relay->on);
    Pointer(InputEventKind::PointerDown, kOnButton);
    EXPECT_FALSE(button->isDown) << "the button no longer hears the relay";
    Pointer(InputEventKind::PointerMove, kOffButton);
    EXPECT_FALSE(relay->on);
    Pointer(InputEventKind::PointerUp, kOffButton);
}

} // namespace
