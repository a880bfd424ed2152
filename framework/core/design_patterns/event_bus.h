#pragma once
// The event bus: each kind of event is a class of its own, derived from EventBus::EventBusAction<> (no
// payload) or EventBus::EventBusAction<T> (one value), with a public constructor without parameters. The
// process's one hub keeps exactly one object per event class, created on first request; senders and
// listeners only name the class.
//
//   struct LevelWon : EventBus::EventBusAction<int> {};
//   EventBus::Get<LevelWon>().AddListener(Listener<int>::Of([](int level) { ... }));
//   EventBus::Get<LevelWon>().Invoke(3);

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/core/type_registry.h"
#include "framework/core/design_patterns/event_bus_listener.h"
#include "framework/core/design_patterns/singleton_type_scan.h"

namespace TovrinTools::Core::DesignPatterns::Helpers {

// The base of every event class; events are told apart by their exact class.
class BaseEventBusAction {
public:
    virtual ~BaseEventBusAction() = default;
};

// The listener list and raising shared by both kinds of event.
template <class... Args>
class EventBusActionOf : public BaseEventBusAction {
public:
    void AddListener(Listener<Args...> handler) { callback.AddListener(std::move(handler)); }
    void RemoveListener(const Listener<Args...>& handler) { callback.RemoveListener(handler); }
    void RemoveAllListener() { callback.RemoveAllListener(); }
    void Invoke(Args... value) const { callback.Invoke(value...); }
    size_t ListenerCount() const { return callback.ListenerCount(); }

protected:
    EventBusActionOf() = default;

private:
    Event<Args...> callback;
};

} // namespace TovrinTools::Core::DesignPatterns::Helpers

namespace TovrinTools::Core::DesignPatterns {

// The key under which a registered event class keeps its factory in its TypeInfo.
inline constexpr const char* kEventBusFactoryKey = "EventBusAction.Create";
using EventBusFactory = std::function<std::unique_ptr<Helpers::BaseEventBusAction>()>;

class EventBus {
public:
    template <class T = void>
    class EventBusAction;

    class EventBusHub {
    public:
        // The one object of the event class, bound on first request.
        template <class EventBusActionType>
        EventBusActionType& Get() {
            auto it = eventBusActions.find(typeid(EventBusActionType));
            if (it == eventBusActions.end())
                return Bind<EventBusActionType>();
            return static_cast<EventBusActionType&>(*it->second);
        }

        // Registers a new object of the class; a class already registered logs an error and gives the
        // registered object.
        template <class T>
        T& Bind() {
            static_assert(std::is_base_of_v<Helpers::BaseEventBusAction, T>);
            return static_cast<T&>(
                BindWith(typeid(T), FullTypeName<T>(), [] { return std::make_unique<T>(); }));
        }

        // The same for a class given by its registered type (see RegisterEventClass). A type that is not an
        // event class, or that cannot be created, throws std::invalid_argument and changes nothing.
        Helpers::BaseEventBusAction& Bind(const engine::TypeInfo& eventBusActionType);

        size_t Count() const { return eventBusActions.size(); }
        template <class T>
        bool IsBound() const {
            return eventBusActions.count(typeid(T)) > 0;
        }

    private:
        Helpers::BaseEventBusAction& BindWith(std::type_index type, const std::string& fullName,
                                              const EventBusFactory& create);

        std::unordered_map<std::type_index, std::unique_ptr<Helpers::BaseEventBusAction>> eventBusActions;
    };

    template <class EventBusActionType>
    static EventBusActionType& Get() {
        return Hub().Get<EventBusActionType>();
    }

    // The process's only hub, created on first use.
    static EventBusHub& Hub();
    // Unbinds every event class, for a process that runs the application again.
    static void ResetClassState();

private:
    static EventBusHub& eventBusHub();
};

// An event with one payload value.
template <class T>
class EventBus::EventBusAction : public Helpers::EventBusActionOf<T> {
protected:
    EventBusAction() = default;
};

// An event without a payload.
template <>
class EventBus::EventBusAction<void> : public Helpers::EventBusActionOf<> {
protected:
    EventBusAction() = default;
};

// Registers an event class so that it can be bound by its registered type.
template <class T>
engine::TypeInfo& RegisterEventClass(const std::string& fullName, const std::string& module) {
    engine::TypeInfo& info =
        engine::TypeRegistry::Instance().Register<T, Helpers::BaseEventBusAction>(fullName, module);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.attributes[kEventBusFactoryKey] = EventBusFactory([] { return std::make_unique<T>(); });
    return info;
}

} // namespace TovrinTools::Core::DesignPatterns
