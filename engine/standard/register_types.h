#pragma once
// Registers the engine's own types: the module "Formhand.Engine".

#include "engine/core/engine_module.h"

namespace engine {

// Once per process, before any other layer's (app::RegisterAllTypes); a second call fails on the first class.
void RegisterEngineTypes();

} // namespace engine
