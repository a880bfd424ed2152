#pragma once

namespace app {

// Registers the types of every layer, module by module, in a fixed order.
void RegisterAllTypes();

} // namespace app
