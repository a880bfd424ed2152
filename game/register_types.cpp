#include "game/register_types.h"

namespace formhand {

void RegisterGameTypes() {
    // Each game area registers its types here, in this order: flow, hands, duels, obstacles, cameras.
}

} // namespace formhand
