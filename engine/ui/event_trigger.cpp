/*
 * Keeps entries that pair an event kind with bound calls, and runs the matching ones when a
 * pointer event arrives. The codec saves, loads and copies an entry, leaving its calls to the
 * UiEvent codec.
 */
#include "engine/ui/event_trigger.h"

namespace engine {

// Returns the first match. The reference points into the vector, so adding another entry may
// invalidate it.
UiEvent& EventTrigger::EventFor(PointerEventKind kind) {
    for (Entry& e : _triggers)
        if (e.event == kind)
            return e.callback;
    _triggers.push_back({kind, {}});
    return _triggers.back().callback;
}

// Entries sharing a kind all run, in list order.
void EventTrigger::Run(PointerEventKind kind, const PointerEventData& data) const {
    // By index: a call may add entries.
    for (size_t i = 0; i < _triggers.size(); ++i)
        if (_triggers[i].event == kind)
            _triggers[i].callback.Invoke(&data);
}

Json FieldCodec<EventTrigger::Entry>::Save(const EventTrigger::Entry& e) {
    // The kind is written by name, so saved data does not depend on the enumeration's numbers.
    return {{"event", PointerEventName(e.event)}, {"calls", FieldCodec<UiEvent>::Save(e.callback)}};
}

// The event key is required and calls is optional; without calls, the callback stays as it was.
void FieldCodec<EventTrigger::Entry>::Load(EventTrigger::Entry& out, const Json& v, LoadContext& ctx) {
    if (!v.is_object() || !v.contains("event"))
        ctx.Fail("expected an entry as {\"event\": NAME, \"calls\": [...]}");
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "event" && it.key() != "calls")
            ctx.Fail("an entry has no key \"" + it.key() + "\"");
    {
        LoadContext::Scope s(ctx, "event");
        const Json& e = v.at("event");
        if (!e.is_string() || !ParsePointerEventName(e.get<std::string>(), out.event))
            ctx.Fail("expected one of PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, "
                     "BeginDrag, Drag, EndDrag");
    }
    if (v.contains("calls")) {
        LoadContext::Scope s(ctx, "calls");
        FieldCodec<UiEvent>::Load(out.callback, v.at("calls"), ctx);
    }
}

void FieldCodec<EventTrigger::Entry>::Copy(const EventTrigger::Entry& src, EventTrigger::Entry& dst,
                                           CopyContext& ctx) {
    dst.event = src.event;
    FieldCodec<UiEvent>::Copy(src.callback, dst.callback, ctx);
}

} // namespace engine
