/*
 * Checks an event hub that keeps one event object per class, on which listeners are added, removed
 * and raised in order. An object is reached through Get by its class, or through the hub's Bind by
 * class or registered type, and these routes lead to the same object. The objects outlive a test,
 * so tests clear an event's listeners before raising it, and the binding test works from the hub's
 * count at its start.
 */
#include "framework/core/design_patterns/event_bus.h"

#include <gtest/gtest.h>
#include <sstream>

#include "engine/diag/log.h"
#include "framework/core/helpers/app_version.h"
#include "tests/support/test_registration.h"

namespace event_bus_test {

using namespace TovrinTools::Core::DesignPatterns;

// Ping and BonusScored are left unregistered, so Get has to work without a registry entry. Scored
// and Unbound are registered because the Bind tests look them up by type.
struct Ping : EventBus::EventBusAction<> {};
struct Scored : EventBus::EventBusAction<int> {};
struct BonusScored : Scored {};
struct Unbound : EventBus::EventBusAction<> {};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry&) {
    RegisterEventClass<Scored>("Formhand.Tests.Events.Scored", "Formhand.Tests");
    RegisterEventClass<Unbound>("Formhand.Tests.Events.Unbound", "Formhand.Tests");
});

TEST(EventBus, OneObjectPerExactEventClass) {
    Scored& a = EventBus::Get<Scored>();
    Scored& b = EventBus::Get<Scored>();
    EXPECT_EQ(&a, &b);
    // Deriving from Scored does not share its object: the exact class asked for decides.
    BonusScored& bonus = EventBus::Get<BonusScored>();
    EXPECT_NE(static_cast<Scored*>(&bonus), &a);

    std::vector<int> got;
    a.RemoveAllListener();
    bonus.RemoveAllListener();
    a.AddListener(Listener<int>::Of([&got](int v) { got.push_back(v); }));
    b.Invoke(5);
    bonus.Invoke(7); // a separate event: nobody listens to it
    EXPECT_EQ(got, std::vector<int>{5});
}

// Listener operations written as "+a" (add), "-a" (remove), "*" (remove all), "!" (raise).
std::string Play(const std::string& script) {
    // Static, because listeners that a script leaves on Ping outlive the call and still append
    // here. Keeping a and b across calls also means that removal uses the same Listener that was
    // added.
    static std::string calls;
    static auto a = Listener<>::Of([] { calls += 'a'; });
    static auto b = Listener<>::Of([] { calls += 'b'; });
    Ping& ping = EventBus::Get<Ping>();
    ping.RemoveAllListener();
    calls.clear();
    std::istringstream in(script);
    for (std::string op; in >> op;) {
        const auto& l = op.size() > 1 && op[1] == 'b' ? b : a;
        if (op[0] == '+')
            ping.AddListener(l);
        else if (op[0] == '-')
            ping.RemoveListener(l);
        else if (op[0] == '*')
            ping.RemoveAllListener();
        else {
            ping.Invoke();
            // The bar closes each raise, so one that reached nobody still shows.
            calls += '|';
        }
    }
    return calls;
}

TEST(EventBus, ListenerOperations) {
    // In the script +a +b +a -a the order left is a, b; had the first a been removed, the raise
    // would give ba| instead.
    const std::pair<const char*, const char*> cases[] = {
        {"!", "|"},           {"+a +b !", "ab|"},        {"+a +a !", "aa|"},
        {"+a +a -a !", "a|"}, {"+a +b +a -a !", "ab|"}, // the most recent occurrence goes
        {"+a -b !", "a|"},    {"+a +b * ! +b !", "|b|"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(Play(script), expected) << script;
}

TEST(EventBus, MemberListenersAreToldApartByObject) {
    struct Counter {
        int n = 0;
        void Hit() { ++n; }
    };
    Counter x, y;
    Ping& ping = EventBus::Get<Ping>();
    ping.RemoveAllListener();
    ping.AddListener({&x, &Counter::Hit});
    ping.AddListener({&y, &Counter::Hit});
    // Both counters use the same method, so removal has to match the object too.
    ping.RemoveListener({&x, &Counter::Hit});
    ping.Invoke();
    EXPECT_EQ(x.n, 0);
    EXPECT_EQ(y.n, 1);
}

TEST(EventBus, ChangesDuringARaiseCountFromTheNextAndAThrowingListenerStopsTheRest) {
    Ping& ping = EventBus::Get<Ping>();
    ping.RemoveAllListener();
    std::string calls;
    const auto late = Listener<>::Of([&calls] { calls += 'l'; });
    // This listener adds another on every raise. The first raise gives f alone; the second gives
    // fl, although late is added once more during it, so a raise works with the listeners present
    // at its start.
    ping.AddListener(Listener<>::Of([&] {
        calls += 'f';
        ping.AddListener(late);
    }));
    ping.Invoke();
    EXPECT_EQ(calls, "f");
    calls.clear();
    ping.Invoke();
    EXPECT_EQ(calls, "fl");

    ping.RemoveAllListener();
    calls.clear();
    // The exception passes out of Invoke, and late, which comes after it, is not called, so calls
    // stays empty.
    ping.AddListener(Listener<>::Of([] { throw std::runtime_error("listener failed"); }));
    ping.AddListener(late);
    EXPECT_THROW(ping.Invoke(), std::runtime_error);
    EXPECT_EQ(calls, "");
}

TEST(EventBus, BindingARegisteredClassLogsAndGivesTheRegisteredObject) {
    // Get comes first so that the class is bound whichever tests ran before, which makes both Bind
    // calls in the loop repeats.
    Scored& got = EventBus::Get<Scored>();
    engine::LogCapture log;
    for (int call = 1; call <= 2; ++call) {
        EXPECT_EQ(&EventBus::Hub().Bind<Scored>(), &got);
        EXPECT_EQ(log.CountExact("EventBusAction already registered for type Formhand.Tests.Events.Scored"),
                  static_cast<size_t>(call));
    }
    // Binding through the type information is the third repeat, which takes the error count from 2
    // to 3.
    EXPECT_EQ(&EventBus::Hub().Bind(*engine::TypeRegistry::Instance().Of<Scored>()), &got);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 3u);
    EventBus::Get<Ping>();
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 3u) << "Get never reports";
}

TEST(EventBus, BindingByRegisteredType) {
    auto& registry = engine::TypeRegistry::Instance();
    auto& hub = EventBus::Hub();
    // The hub lives as long as the process, so a repeated run finds the class bound already.
    const size_t expected = hub.Count() + (hub.IsBound<Unbound>() ? 0 : 1);
    // This form of Bind returns the common base, so both addresses are compared as base pointers.
    Helpers::BaseEventBusAction& bound = hub.Bind(*registry.Of<Unbound>());
    EXPECT_EQ(&bound, static_cast<Helpers::BaseEventBusAction*>(&EventBus::Get<Unbound>()));
    EXPECT_EQ(hub.Count(), expected);

    // One type that is no event, and the event base itself. Both are refused without adding
    // anything, as the unchanged count shows.
    const engine::TypeInfo* notEvents[] = {registry.Of<TovrinTools::Core::Helpers::AppVersion>(),
                                           registry.Of<Helpers::BaseEventBusAction>()};
    for (const engine::TypeInfo* type : notEvents) {
        // A null here means that the type is not registered; the assertion stops the test before
        // the pointer is used.
        ASSERT_NE(type, nullptr);
        EXPECT_THROW(hub.Bind(*type), std::invalid_argument) << type->fullName;
    }
    EXPECT_EQ(hub.Count(), expected);
}

} // namespace event_bus_test
