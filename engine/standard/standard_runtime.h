#pragma once
// The standard runtime: the core runtime (world, time, scenes, routines, tweens, sequences, trace) with the
// engine's subsystems added, in the order their frame work runs: drawing (the window first, so that its
// events reach the input of the same frame), sound, physics, input, cameras, user interface and the platform
// services. This is the one place that assembles them; the core opens nothing and adds no subsystem.
//
// Windowed or headless is chosen by `RuntimeConfig::headless` before anything is opened. A window that cannot
// be opened is logged ("No window: ...") and the runtime goes on headless: its `Config().headless` then says
// so, and sound stays silent.
//
// A runtime made once on the heap can be stepped from a callback, one frame a call:
//
//   auto runtime = std::make_unique<engine::StandardRuntime>(config);
//   runtime->LoadMainScene();
//   ... each frame: runtime->Step(realDelta);

#include "engine/runtime.h"

namespace engine {

class StandardRuntime : public Runtime {
public:
    explicit StandardRuntime(RuntimeConfig config = {});
};

} // namespace engine
