#pragma once
// What the event system tells user-interface components about a pointer (the mouse, or one touch).
//
// Routing, done by EventSystem: the pointer hits the topmost graphic under it that takes pointer events
// (draw order decides; see draw_list.h); the event goes to every enabled PointerReceiver component of the
// nearest object, from the hit graphic's object up through its parents, that has one. Entered and left follow
// that object as the pointer moves; pressed goes to it; released always goes to the object on which the press
// began, and click only when the pointer is still over that object; drag events go to the press object too.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    int pointerId = 0;                // 0 the mouse; touches 1 and up
    Vec2 position{0.0f};              // canvas pixels, origin bottom left
    Vec2 delta{0.0f};                 // movement since the pointer's last event
    Vec2 pressPosition{0.0f};         // where the current press began
    bool dragging = false;            // moved past the drag threshold since the press
    Handle<SceneObject> pointerEnter; // the receiving object under the pointer, if any
    Handle<SceneObject> pointerPress; // the object the press began on, if any
    Handle<SceneObject> hitObject;    // the graphic's object that the pointer hit, if any
};

// The pointer events, in the order of the event trigger's handler table.
enum class PointerEventKind { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag };
const char* PointerEventName(PointerEventKind kind);
// "PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "BeginDrag", "Drag", "EndDrag".
bool ParsePointerEventName(const std::string& name, PointerEventKind& out);

// Mixed into a component that reacts to pointer events; each handler does nothing unless overridden.
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    virtual void OnPointerEnter(const PointerEventData& data) { (void)data; }
    virtual void OnPointerExit(const PointerEventData& data) { (void)data; }
    virtual void OnPointerDown(const PointerEventData& data) { (void)data; }
    virtual void OnPointerUp(const PointerEventData& data) { (void)data; }
    virtual void OnPointerClick(const PointerEventData& data) { (void)data; }
    virtual void OnBeginDrag(const PointerEventData& data) { (void)data; }
    virtual void OnDrag(const PointerEventData& data) { (void)data; }
    virtual void OnEndDrag(const PointerEventData& data) { (void)data; }

    void Receive(PointerEventKind kind, const PointerEventData& data);
};

} // namespace engine
