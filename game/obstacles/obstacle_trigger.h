#pragma once
// The entry test that the brick wall, the rope and the slit share. A collider entering the obstacle's trigger
// counts only when it is tagged "Player", the obstacle is still active and no encounter plays
// (InteractionHandler::InInteraction); then its Player is kept in `_player`. A hand in any form but the one
// that passes is knocked back (InteractionHandler::PushPlayerBack) and the obstacle stays active; the passing
// form clears IsActive for good and calls Pass. Only the moment of entering counts.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "game/hands/hand_states.h"
#include "game/hands/player.h"

namespace formhand {

class ObstacleTrigger : public engine::Component {
public:
    void OnTriggerEntered(engine::Collider& other) override;

    // The player hand that last entered with the obstacle's conditions met.
    Player* LastPlayer() const { return _player.Get(); }

    bool IsActive = true;

    // The one form that gets through.
    virtual HandStates PassingForm() const = 0;

protected:
    // The passing form entered; IsActive is already false.
    virtual void Pass() = 0;

    engine::Handle<Player> _player;
};

} // namespace formhand
