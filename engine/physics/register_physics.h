#pragma once

namespace engine {

class Runtime;

// Registers bodies, colliders, the destruction kit and ropes (module "Formhand.Engine").
void RegisterPhysicsTypes();
// Gives the runtime its physics world.
void AddPhysicsSubsystem(Runtime& runtime);

} // namespace engine
