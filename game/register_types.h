#pragma once

namespace formhand {

// Registers every game component and the game's process-wide state, area by area, in a fixed order.
void RegisterGameTypes();

} // namespace formhand
