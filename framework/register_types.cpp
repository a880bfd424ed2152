#include "framework/register_types.h"

namespace TovrinTools::Core {

void RegisterFrameworkTypes() {
    RegisterServiceTypes();
    RegisterDataTypes();
}

} // namespace TovrinTools::Core
