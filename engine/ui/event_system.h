#pragma once
// Routes pointer input (mouse and touches, in canvas pixels) to user-interface components; see
// pointer_event.h for who receives what. One per runtime, owned by the input subsystem.

#include <map>

#include "engine/core/input_events.h"
#include "engine/ui/pointer_event.h"

namespace engine {

class World;

class EventSystem {
public:
    // A press must move this far (canvas pixels) before drag events start.
    static constexpr float kDefaultDragThreshold = 10.0f;

    explicit EventSystem(World& world) : _world(world) {}

    // Handles one pointer event (key events are ignored here).
    void Process(const InputEvent& event);

    // The receiving object under `position`: the nearest object, from the topmost raycast-target graphic up
    // through its parents, with an enabled pointer receiver. Empty when the topmost graphic has none.
    SceneObject* ReceiverAt(Vec2 position, SceneObject** hit = nullptr) const;

    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }

    // The pointer's state (position, press and hover objects); null when the pointer was never seen.
    const PointerEventData* Pointer(int pointerId) const;
    bool IsPointerOverUi(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        bool seen = false;
        bool pressed = false;
    };
    void Release(PointerState& s, Handle<SceneObject> over);
    void Send(Handle<SceneObject> target, PointerEventKind kind, const PointerEventData& data);
    void UpdateHover(PointerEventData& p, Handle<SceneObject> now);
    World& _world;
    float _dragThreshold = kDefaultDragThreshold;
    std::map<int, PointerState> _pointers;
};

} // namespace engine
