#pragma once

namespace formhand {

// The obstacle components: BrickWall, ButtonActivator, BricksDestroyer, ObjectDestroyer, RopeWall, SlitWall.
void RegisterObstaclesTypes();

} // namespace formhand
