#pragma once
// Registers the engine's own types: the module "Formhand.Engine".

namespace engine {

inline constexpr const char* kEngineModule = "Formhand.Engine";

// Safe to call more than once.
void RegisterEngineTypes();

} // namespace engine
