#pragma once
// Haptic feedback by integer kind. This desktop has no vibration device: each pulse is logged at debug level
// ("Haptic pulse 4"), recorded for the report (`haptics`: time and kind) and marked in the trace.

namespace engine {

class Haptics {
public:
    static void Play(int kind);
};

} // namespace engine
