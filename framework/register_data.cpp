#include "framework/register_types.h"

namespace TovrinTools::Core {

void RegisterDataTypes() {}

} // namespace TovrinTools::Core
