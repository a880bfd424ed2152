#pragma once

namespace formhand {

// Registers the hand components (module "Formhand.Game"), bases before the classes derived from them.
void RegisterHandsTypes();

} // namespace formhand
