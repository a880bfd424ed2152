#pragma once
// Events of the user interface that scene data binds to methods ("the rock button's click calls
// UIController.SetRockState") and that code adds listeners to.
//
// A bindable method is registered with its class, next to the stored fields:
//
//     static void Describe(engine::TypeBuilder<UIController>& t) {
//         t.Field("_rockOutline", &UIController::_rockOutline);
//         engine::BindMethod(t, "SetRockState", &UIController::SetRockState);
//     }
//
// and scene data names the target component by id and the method by name:
//
//     "onClick": [ { "target": "controller", "method": "SetRockState" } ]
//
// A call whose target has gone away is skipped quietly.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

struct PointerEventData;

// A method that scene data can bind an event to. Methods take no arguments or the pointer event.
using BindableMethod = std::function<void(Component&, const PointerEventData*)>;

namespace detail {
std::string BindableKey(const std::string& name);
}

template <class T>
void BindMethod(TypeBuilder<T>& t, const std::string& name, void (T::*method)()) {
    t.Attribute(detail::BindableKey(name), BindableMethod([method](Component& c, const PointerEventData*) {
                    (static_cast<T&>(c).*method)();
                }));
}

template <class T>
void BindMethod(TypeBuilder<T>& t, const std::string& name, void (T::*method)(const PointerEventData&));

// The method `name` of `type` or of one of its bases; null when there is none.
const BindableMethod* FindBindableMethod(const TypeInfo& type, const std::string& name);

// One designer-set call of an event.
struct EventCall {
    Handle<Component> target;
    std::string method;
    bool operator==(const EventCall&) const = default;
};

class UiEvent {
public:
    using Listener = std::function<void()>;

    // Code listeners, called after the designer-set calls, in the order added. Returns an id for removal.
    int AddListener(Listener listener);
    void RemoveListener(int id);
    // Removes the listeners that code added; the designer-set calls stay.
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    const std::vector<EventCall>& Calls() const { return _calls; }
    // Binds a method by name; false when the target's type has no such bindable method.
    bool AddCall(Component& target, const std::string& method);

    // Runs every call and listener. A failing call is logged and the others still run.
    void Invoke(const PointerEventData* data = nullptr) const;

private:
    template <class, class>
    friend struct FieldCodec;
    std::vector<EventCall> _calls;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 1;
};

// Stored as the list of designer-set calls; code listeners are not stored or copied.
template <>
struct FieldCodec<UiEvent> {
    static std::string TypeName() { return "event"; }
    static Json Save(const UiEvent& e);
    static void Load(UiEvent& out, const Json& v, LoadContext& ctx);
    static void Copy(const UiEvent& src, UiEvent& dst, CopyContext& ctx);
};

} // namespace engine

#include "engine/ui/pointer_event.h"

template <class T>
void engine::BindMethod(TypeBuilder<T>& t, const std::string& name,
                        void (T::*method)(const PointerEventData&)) {
    t.Attribute(detail::BindableKey(name),
                BindableMethod([method](Component& c, const PointerEventData* data) {
                    static const PointerEventData empty{};
                    (static_cast<T&>(c).*method)(data ? *data : empty);
                }));
}
