#pragma once
// The event-trigger component: receives every pointer event addressed to its object and runs the calls that
// the designer bound to each event ("_triggers": [ { "event": "Drag", "calls": [ {target, method} ] } ]).
// Derived classes override handlers; an override that does not call the base skips the designer's entries
// for that event.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class EventTrigger : public Component, public PointerReceiver {
public:
    struct Entry {
        PointerEventKind event = PointerEventKind::Down;
        UiEvent callback;
    };
    static void Describe(TypeBuilder<EventTrigger>& t);

    void OnPointerEnter(const PointerEventData& data) override { Run(PointerEventKind::Enter, data); }
    void OnPointerExit(const PointerEventData& data) override { Run(PointerEventKind::Exit, data); }
    void OnPointerDown(const PointerEventData& data) override { Run(PointerEventKind::Down, data); }
    void OnPointerUp(const PointerEventData& data) override { Run(PointerEventKind::Up, data); }
    void OnPointerClick(const PointerEventData& data) override { Run(PointerEventKind::Click, data); }
    void OnBeginDrag(const PointerEventData& data) override { Run(PointerEventKind::BeginDrag, data); }
    void OnDrag(const PointerEventData& data) override { Run(PointerEventKind::Drag, data); }
    void OnEndDrag(const PointerEventData& data) override { Run(PointerEventKind::EndDrag, data); }

    // The entry for `kind`, added when missing.
    UiEvent& EventFor(PointerEventKind kind);
    const std::vector<Entry>& Triggers() const { return _triggers; }

protected:
    // Runs the designer's calls and listeners of every entry for `kind`.
    void Run(PointerEventKind kind, const PointerEventData& data) const;

private:
    std::vector<Entry> _triggers;
};

template <>
struct FieldCodec<EventTrigger::Entry> {
    static std::string TypeName() { return "trigger entry"; }
    static Json Save(const EventTrigger::Entry& e);
    static void Load(EventTrigger::Entry& out, const Json& v, LoadContext& ctx);
    static void Copy(const EventTrigger::Entry& src, EventTrigger::Entry& dst, CopyContext& ctx);
};

inline void EventTrigger::Describe(TypeBuilder<EventTrigger>& t) {
    t.Field("_triggers", &EventTrigger::_triggers);
}

} // namespace engine
