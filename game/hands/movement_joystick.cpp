#include "game/hands/movement_joystick.h"

#include "engine/input/input.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_event.h"

namespace formhand {

void MovementJoystick::Describe(engine::TypeBuilder<MovementJoystick>& t) {
    t.Field("_joystick", &MovementJoystick::_joystick)
        .Field("_joystickBackground", &MovementJoystick::_joystickBackground);
    engine::BindMethod(t, "PointerDown", &MovementJoystick::PointerDown);
    engine::BindMethod(t, "Drag", &MovementJoystick::Drag);
    engine::BindMethod(t, "PointerUp", &MovementJoystick::PointerUp);
}

void MovementJoystick::OnFirstFrame() {
    if (_joystick.IsEmpty() || _joystickBackground.IsEmpty())
        throw engine::MissingReference(Owner().ToString() +
                                       ": _joystick and _joystickBackground must be set");
    engine::SceneObject& background = *_joystickBackground;
    engine::ui::SyncRect(background);
    const engine::Vec3 rest = background.GetTransform().Position();
    _joystickOriginalPosition = {rest.x, rest.y};
    _restTaken = true;
    _joystickRadius = kRadiusPerHeight * engine::ui::RectSize(background).y;
}

engine::CanvasRect MovementJoystick::RestRect() const {
    engine::SceneObject* background = _joystickBackground.Get();
    if (!background)
        return {};
    engine::CanvasRect rect = engine::ui::WorldRect(*background);
    if (_restTaken) {
        const engine::Vec2 shift =
            _joystickOriginalPosition - engine::Vec2(background->GetTransform().Position());
        rect.min += shift;
        rect.max += shift;
    }
    return rect;
}

void MovementJoystick::Place(engine::SceneObject& object, engine::Vec2 screen) {
    object.GetTransform().SetPosition({screen.x, screen.y, 0.0f});
}

void MovementJoystick::PointerDown() {
    const engine::Vec2 p = engine::Input::PointerPosition();
    Place(*_joystick, p);
    Place(*_joystickBackground, p);
    _joystickTouchPosition = p;
    _released = false;
}

void MovementJoystick::Drag(const engine::PointerEventData& baseEventData) {
    if (_released)
        return;
    const engine::Vec2 p = baseEventData.position;
    const engine::Vec2 t = _joystickTouchPosition;
    const engine::Vec2 difference = p - t;
    const float dist = glm::length(difference);
    JoystickVector = dist > 0.0f ? difference / dist : engine::Vec2(0.0f);
    const engine::Vec2 offset = JoystickVector * (dist < _joystickRadius ? dist : _joystickRadius);
    Place(*_joystick, t + offset);
}

void MovementJoystick::PointerUp() {
    JoystickVector = {0.0f, 0.0f};
    Place(*_joystick, _joystickOriginalPosition);
    Place(*_joystickBackground, _joystickOriginalPosition);
}

void MovementJoystick::Release() {
    PointerUp();
    _released = true;
}

} // namespace formhand
