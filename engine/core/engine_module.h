#pragma once

namespace engine {

// The module that the engine's own types are registered in.
inline constexpr const char* kEngineModule = "Formhand.Engine";

} // namespace engine
