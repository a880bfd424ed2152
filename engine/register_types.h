#pragma once
// Registers the engine's own types: the module "Formhand.Engine".

namespace engine {

inline constexpr const char* kEngineModule = "Formhand.Engine";

// Once per process, before any other layer's (app::RegisterAllTypes); a second call fails on the first class.
void RegisterEngineTypes();

} // namespace engine
