#pragma once
// Registers the framework's types: the module "TovrinTools.Core".

namespace TovrinTools::Core {

inline constexpr const char* kFrameworkModule = "TovrinTools.Core";

void RegisterFrameworkTypes();
// The services, singletons, event bus and state machine.
void RegisterServiceTypes();
// Save data, datastores, cloning, pooling and extension helpers.
void RegisterDataTypes();

} // namespace TovrinTools::Core
