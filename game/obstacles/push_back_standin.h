#pragma once
// Temporary: the knock-back until the arbiter's own lands. Throws the hand back by an impulse of 10 against
// its facing and freezes for 1 s.

#include "engine/runtime.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/player.h"

namespace formhand {

inline void PushPlayerBack(Player& player) {
    InteractionHandler::InInteraction = true;
    player.PlayerRigidbody->AddImpulse(-10.0f * player.GetTransform().Forward());
    engine::Runtime::Current().Tweens().DelayedCall(1.0f, [] { InteractionHandler::InInteraction = false; });
}

} // namespace formhand
