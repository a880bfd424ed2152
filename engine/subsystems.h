#pragma once

namespace engine {

class Runtime;

// Gives a new runtime the engine's standard subsystems (physics, input, cameras, drawing), in frame order.
void AddStandardSubsystems(Runtime& runtime);

} // namespace engine
