#include "game/duels/opponent_win_interaction.h"

namespace formhand {

void OpponentWinInteraction::Interaction(Player&, OpponentBehaviour&) {}

} // namespace formhand
