#include "framework/register_types.h"

namespace TovrinTools::Core {

void RegisterServiceTypes() {}

} // namespace TovrinTools::Core
