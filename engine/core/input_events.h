#pragma once
// Raw input events as the platform (a window, or an input script) hands them to the engine. Pointer
// positions are in canvas pixels (1080 by 1920, origin at the bottom left, y up).

#include <string>

#include "engine/core/math.h"

namespace engine {

enum class InputEventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerMove;
    int pointerId = 0;   // 0 the mouse; touches 1 and up
    Vec2 position{0.0f}; // canvas pixels
    std::string key;     // key name for key events: "Q", "W", "E", "Space", "Escape", "F11"...
};

} // namespace engine
