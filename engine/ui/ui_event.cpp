/*
 * Finds bindable methods by name through a type's attributes, and runs, stores and copies the
 * events that refer to them. A call keeps only a target handle and a method name, so the method is
 * looked up again at each Invoke. Adding or loading a call checks the name against the target's
 * type; code listeners live in a separate list that saving, loading and copying leave alone.
 */
#include "engine/ui/ui_event.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/diag/log.h"

namespace engine {

// The prefix sets methods apart from other attributes of the type: "SetRockState" is kept under
// "method:SetRockState".
std::string detail::BindableKey(const std::string& name) {
    return "method:" + name;
}

const BindableMethod* FindBindableMethod(const TypeInfo& type, const std::string& name) {
    const std::string key = detail::BindableKey(name);
    // Starts at the type itself, so its own binding hides one of the same name in a base.
    for (const TypeInfo* t = &type; t; t = t->base) {
        auto it = t->attributes.find(key);
        if (it != t->attributes.end())
            return std::any_cast<BindableMethod>(&it->second);
    }
    return nullptr;
}

int UiEvent::AddListener(Listener listener) {
    // Ids only count up, even after removals, so an old id cannot remove a later listener.
    const int id = _nextId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

bool UiEvent::AddCall(Component& target, const std::string& method) {
    const TypeInfo* type = target.Type();
    if (!type || !FindBindableMethod(*type, method))
        return false;
    _calls.push_back({Handle<Component>(&target), method});
    return true;
}

void UiEvent::Invoke(const PointerEventData* data) const {
    // Copies, so that a call may change the event it came from.
    const auto calls = _calls;
    const auto listeners = _listeners;
    for (const EventCall& call : calls) {
        Component* target = call.target.Get();
        // A target already being destroyed can still be reached through its handle, so it is
        // skipped as well.
        if (!target || target->IsBeingDestroyed())
            continue;
        const TypeInfo* type = target->Type();
        const BindableMethod* method = type ? FindBindableMethod(*type, call.method) : nullptr;
        if (!method)
            continue; // checked when loaded
        World::Guard(target, call.method.c_str(), [&] { (*method)(*target, data); });
    }
    for (const auto& [id, listener] : listeners) {
        // Caught for each listener separately, so that the ones after it still run.
        try {
            listener();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a user-interface event listener: ") + e.what());
        }
    }
}

Json FieldCodec<UiEvent>::Save(const UiEvent& e) {
    Json out = Json::array();
    for (const EventCall& call : e._calls) {
        Component* target = call.target.Get();
        out.push_back({{"target", target ? Json(target->Name()) : Json(nullptr)}, {"method", call.method}});
    }
    return out;
}

void FieldCodec<UiEvent>::Load(UiEvent& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array())
        ctx.Fail("expected a list of calls ({\"target\": ID, \"method\": NAME})");
    out._calls.clear();
    // Sized once before the loop, because the deferred checks keep pointers to the elements;
    // growing the vector call by call could move them.
    out._calls.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        const Json& c = v[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("method"))
            ctx.Fail("expected a call as {\"target\": ID, \"method\": NAME}");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method")
                ctx.Fail("a call has no key \"" + it.key() + "\"");
        {
            LoadContext::Scope m(ctx, "method");
            FieldCodec<std::string>::Load(out._calls[i].method, c.at("method"), ctx);
        }
        LoadContext::Scope t(ctx, "target");
        FieldCodec<Handle<Component>>::Load(out._calls[i].target, c.at("target"), ctx);
        // Runs after the target is resolved (fix-ups run in the order deferred).
        const std::string place = ctx.Place();
        EventCall* call = &out._calls[i];
        ctx.Defer([call, place, &ctx] {
            Component* target = call->target.Get();
            if (!target)
                return; // a null target is a call that does nothing
            const TypeInfo* type = target->Type();
            if (!type || !FindBindableMethod(*type, call->method))
                throw DataError(ctx.file + ": " + place + ": " + (type ? type->shortName : "the target") +
                                " has no method \"" + call->method + "\" to call");
        });
    }
}

void FieldCodec<UiEvent>::Copy(const UiEvent& src, UiEvent& dst, CopyContext& ctx) {
    // The handles copied here still point at the source's targets; the loop swaps each for what
    // the copy context maps it to. A null target, or one that does not map to a component, ends up
    // null.
    dst._calls = src._calls;
    for (EventCall& call : dst._calls) {
        Component* p = call.target.Get();
        call.target = Handle<Component>(p ? dynamic_cast<Component*>(ctx.Map(p)) : nullptr);
    }
}

} // namespace engine
