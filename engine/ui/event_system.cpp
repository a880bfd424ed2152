/*
 * Turns pointer input into handler calls. Process updates the state kept for each pointer id,
 * finds the receiver under the position, then drives UpdateHover, Send and Release by event kind.
 * Drag, release and click messages go to the object remembered at the press, while enter and exit
 * follow the pointer.
 */
#include "engine/ui/event_system.h"

#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
bool HasReceiver(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (dynamic_cast<PointerReceiver*>(c.get()) && !c->IsBeingDestroyed() && c->IsActiveAndEnabled())
            return true;
    return false;
}
} // namespace

SceneObject* EventSystem::ReceiverAt(Vec2 position, SceneObject** hit) const {
    if (hit)
        *hit = nullptr;
    const std::vector<UiDrawEntry> list = CollectUiDrawList(_world);
    // The list runs back to front, so the reverse walk meets the topmost graphic first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (!g || !g->RaycastTarget() || !it->rect.Contains(position) || !it->clip.Contains(position))
            continue;
        // Reported even when no receiver is found, which lets IsPointerOverUi answer true over a
        // plain picture.
        if (hit)
            *hit = &g->Owner();
        for (SceneObject* o = &g->Owner(); o; o = o->GetTransform().ParentObject())
            if (HasReceiver(*o))
                return o;
        return nullptr; // the topmost graphic takes the pointer, and nothing above it reacts
    }
    return nullptr;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second.data;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* p = Pointer(pointerId);
    return p && !p->hitObject.IsEmpty();
}

// Handlers may destroy objects, so every object is held by handle between the calls.
void EventSystem::Send(Handle<SceneObject> to, PointerEventKind kind, const PointerEventData& data) {
    SceneObject* target = to.Get();
    if (!target)
        return;
    // The receivers are collected before the first call, because a handler may change the
    // component list being walked.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : target->Components())
        if (dynamic_cast<PointerReceiver*>(c.get()))
            receivers.emplace_back(c.get());
    for (const auto& h : receivers) {
        Component* c = h.Get();
        // Checked at call time, since an earlier receiver may have disabled or destroyed this one.
        if (!c || c->IsBeingDestroyed() || !c->IsActiveAndEnabled())
            continue;
        World::Guard(c, PointerEventName(kind),
                     [&] { dynamic_cast<PointerReceiver*>(c)->Receive(kind, data); });
    }
}

void EventSystem::UpdateHover(PointerEventData& p, Handle<SceneObject> now) {
    const Handle<SceneObject> before = p.pointerEnter;
    if (before == now)
        return;
    // Stored before the messages go out, so the Exit handler already reads the new object in
    // pointerEnter.
    p.pointerEnter = now;
    Send(before, PointerEventKind::Exit, p);
    Send(now, PointerEventKind::Enter, p);
}

void EventSystem::Process(const InputEvent& event) {
    const bool isPointer = event.kind == InputEventKind::PointerDown ||
                           event.kind == InputEventKind::PointerMove ||
                           event.kind == InputEventKind::PointerUp;
    if (!isPointer)
        return;
    // The first event of an id creates its state. Map references stay valid when other ids are
    // added.
    PointerState& s = _pointers[event.pointerId];
    PointerEventData& p = s.data;
    p.pointerId = event.pointerId;
    // A pointer's first event has no earlier position to measure from, so its delta is zero.
    p.delta = s.seen ? event.position - p.position : Vec2(0.0f);
    p.position = event.position;
    s.seen = true;
    SceneObject* hit = nullptr;
    // Looked up once, before any handler runs; the rest of this event uses this result even if
    // handlers alter the scene.
    const Handle<SceneObject> over(ReceiverAt(event.position, &hit));
    p.hitObject = Handle<SceneObject>(hit);

    switch (event.kind) {
    case InputEventKind::PointerDown:
        if (s.pressed)
            Release(s, over); // a press that never saw its release ends here
        UpdateHover(p, over);
        s.pressed = true;
        p.pressPosition = event.position;
        p.dragging = false;
        p.pointerPress = over;
        Send(over, PointerEventKind::Down, p);
        break;
    case InputEventKind::PointerMove:
        UpdateHover(p, over);
        if (s.pressed) {
            // With the default threshold of 10, a press at (100, 100) moved to (106, 107) is 9.2
            // away and does nothing; (106, 108) is exactly 10 and starts the drag. That same move
            // sends both BeginDrag and Drag, and moving back does not end the drag.
            if (!p.dragging && glm::length(event.position - p.pressPosition) >= _dragThreshold) {
                p.dragging = true;
                Send(p.pointerPress, PointerEventKind::BeginDrag, p);
            }
            if (p.dragging)
                Send(p.pointerPress, PointerEventKind::Drag, p);
        }
        break;
    case InputEventKind::PointerUp:
        UpdateHover(p, over);
        if (s.pressed)
            Release(s, over);
        if (event.pointerId != 0) // a lifted finger leaves what it was over
            UpdateHover(p, nullptr);
        break;
    default:
        break;
    }
}

// Ends a press with Up, then Click if the pointer is still over the pressed object, then EndDrag
// if a drag had begun. A dragged press can therefore click too; dragging stays true until after
// EndDrag, so the Up and Click handlers can tell the difference.
void EventSystem::Release(PointerState& s, Handle<SceneObject> over) {
    PointerEventData& p = s.data;
    const Handle<SceneObject> target = p.pointerPress;
    s.pressed = false;
    Send(target, PointerEventKind::Up, p);
    if (!target.IsEmpty() && target == over)
        Send(target, PointerEventKind::Click, p);
    if (p.dragging)
        Send(target, PointerEventKind::EndDrag, p);
    p.dragging = false;
    p.pointerPress.Reset();
}

} // namespace engine
