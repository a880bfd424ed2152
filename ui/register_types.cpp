#include "ui/register_types.h"

namespace formhand::ui {

void RegisterUiTypes() {}

} // namespace formhand::ui
