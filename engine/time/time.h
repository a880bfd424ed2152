#pragma once
// Frame time, game time under a time scale, unscaled time and the fixed physics step.

#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kDefaultFrameDelta = 1.0f / 60.0f;
    static constexpr float kFixedDelta = 0.02f;

    float deltaTime = 0.0f;         // game time of this frame (scaled)
    float unscaledDeltaTime = 0.0f; // real time of this frame
    double time = 0.0;              // game time since start
    double unscaledTime = 0.0;      // real time since start (delayed calls count this)
    float timeScale = 1.0f;
    float fixedDeltaTime = kFixedDelta;
    double fixedTime = 0.0; // game time at the start of the current physics step
    bool inPhysicsStep = false;
    uint64_t frameCount = 0;
    int targetFrameRate = -1; // what code asked for; windowed runs pace themselves by it
};

} // namespace engine
