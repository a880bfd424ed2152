#include "game/duels/player_win_interaction.h"

namespace formhand {

void PlayerWinInteraction::Interaction(Player&, OpponentBehaviour&) {}

} // namespace formhand
