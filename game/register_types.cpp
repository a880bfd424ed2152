#include "game/register_types.h"

#include "game/cameras/camera_controller.h"
#include "game/duels/interaction_handler.h"
#include "game/flow/game_manager.h"
#include "game/hands/register_hands.h"
#include "game/obstacles/register_obstacles.h"

namespace formhand {

void RegisterGameTypes() {
    // The program may ask again (each run registers); the types and the process-wide state register once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Each game area registers its types here, in this order: flow, hands, duels, obstacles, cameras.
    RegisterFlowTypes();
    RegisterHandsTypes();
    RegisterDuelsTypes();
    RegisterObstaclesTypes();
    RegisterCamerasTypes();
}

} // namespace formhand
