#pragma once
// The floating on-screen joystick that steers the player's hand. At rest it sits at its place on the
// screen; a press on its touch area brings it under the finger, and dragging away from that point gives a
// direction of length 1 (never a strength). Lifting the finger gives (0, 0) and sends it back to rest.
// The knob follows the finger within a quarter of the base's height around the touch point.
//
// PointerDown, Drag and PointerUp are bound in scene data to the touch area's pointer events. Release lets
// go as a lifted finger does and ignores the drags of the finger still down until the next press: an end
// screen shown over a held joystick stops the hand.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/rect.h"

namespace formhand {

class MovementJoystick : public engine::Component {
public:
    static constexpr float kRadiusPerHeight = 0.25f;
    static void Describe(engine::TypeBuilder<MovementJoystick>& t);
    void OnFirstFrame() override;

    void PointerDown();
    void Drag(const engine::PointerEventData& baseEventData);
    void PointerUp();
    void Release();

    float JoystickRadius() const { return _joystickRadius; }
    // Where the base is drawn at rest, in canvas pixels, wherever a finger holds it now.
    engine::CanvasRect RestRect() const;

    // Screen axes: x right, y up; unit length while dragged, (0, 0) at rest.
    engine::Vec2 JoystickVector{0.0f};

private:
    static void Place(engine::SceneObject& object, engine::Vec2 screen);

    engine::Handle<engine::SceneObject> _joystick;
    engine::Handle<engine::SceneObject> _joystickBackground;
    engine::Vec2 _joystickTouchPosition{0.0f};
    engine::Vec2 _joystickOriginalPosition{0.0f};
    float _joystickRadius = 0.0f;
    bool _restTaken = false;
    bool _released = false; // drags are ignored until the next press
};

} // namespace formhand
