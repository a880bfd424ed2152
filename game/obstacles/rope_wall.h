#pragma once
// The rope that only the scissors get through: a rope of the engine's rope simulation with a trigger in
// front. When the scissors enter, the rope sequence starts; at the cut TearTheRope tears the rope at its
// middle element (index count / 2) and rebuilds its constraints, so it hangs in two halves from its ends.

#include "engine/physics/rope.h"
#include "game/obstacles/obstacle_trigger.h"

namespace formhand {

class RopeWall : public ObstacleTrigger {
public:
    static void Describe(engine::TypeBuilder<RopeWall>& t);
    void OnCreate() override;

    void InteractRope();
    void TearTheRope();

    engine::Handle<engine::Rope> Rope;

    HandStates PassingForm() const override { return HandStates::Scissors; }

protected:
    void Pass() override { InteractRope(); }
};

} // namespace formhand
