#pragma once
// The slit that only the flat paper gets through: a wall with an opening whose marker is the slit object's
// first child, and a trigger in front. When the paper enters, the slit sequence starts: the hand hops 1 unit
// in front of the opening, turns side on, jumps through to 1 unit behind it and turns to face onward.

#include "game/obstacles/obstacle_trigger.h"

namespace formhand {

class SlitWall : public ObstacleTrigger {
public:
    static void Describe(engine::TypeBuilder<SlitWall>& t);
    void OnCreate() override;

    void InteractSlit();
    // The opening marker (the first child).
    engine::SceneObject& Opening() const;

    HandStates PassingForm() const override { return HandStates::Paper; }

protected:
    void Pass() override { InteractSlit(); }
};

} // namespace formhand
