/*
 * Keeps the single hub and maps each event class to its object. Both ways of binding, by template
 * type or by registered TypeInfo, end in BindWith, which alone adds to the map.
 */
#include "framework/core/design_patterns/event_bus.h"

#include "engine/diag/log.h"

namespace TovrinTools::Core::DesignPatterns {

EventBus::EventBusHub& EventBus::eventBusHub() {
    static EventBusHub hub;
    return hub;
}

EventBus::EventBusHub& EventBus::Hub() {
    return eventBusHub();
}

void EventBus::ResetClassState() {
    // The old hub's event objects are destroyed with their listeners, so a reference kept from an
    // earlier Get dangles afterwards.
    eventBusHub() = EventBusHub{};
}

Helpers::BaseEventBusAction& EventBus::EventBusHub::BindWith(std::type_index type,
                                                             const std::string& fullName,
                                                             const EventBusFactory& create) {
    if (auto it = eventBusActions.find(type); it != eventBusActions.end()) {
        engine::Log::Error("EventBusAction already registered for type " + fullName);
        return *it->second;
    }
    // Created before the map is touched: a constructor that throws leaves the class unbound.
    std::unique_ptr<Helpers::BaseEventBusAction> made = create();
    Helpers::BaseEventBusAction& ref = *made;
    eventBusActions.emplace(type, std::move(made));
    return ref;
}

Helpers::BaseEventBusAction& EventBus::EventBusHub::Bind(const engine::TypeInfo& eventBusActionType) {
    const engine::TypeInfo* base = engine::TypeRegistry::Instance().Of<Helpers::BaseEventBusAction>();
    // The address test refuses the base class itself.
    if (!base || !eventBusActionType.IsA(*base) || &eventBusActionType == base)
        throw std::invalid_argument(eventBusActionType.fullName + " is not an event class");
    auto factory = eventBusActionType.attributes.find(kEventBusFactoryKey);
    // RegisterEventClass stores the factory only for concrete classes with a default constructor,
    // so other classes have no key to find.
    if (factory == eventBusActionType.attributes.end() || eventBusActionType.isAbstract)
        throw std::invalid_argument(eventBusActionType.fullName + " cannot be created without arguments");
    return BindWith(eventBusActionType.typeIndex, eventBusActionType.fullName,
                    std::any_cast<const EventBusFactory&>(factory->second));
}

} // namespace TovrinTools::Core::DesignPatterns
