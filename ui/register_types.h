#pragma once

namespace formhand::ui {

// Registers the user-interface widgets.
void RegisterUiTypes();

} // namespace formhand::ui
