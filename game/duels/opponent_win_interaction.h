#pragma once
// Placeholder until the sequence facility arrives: the duel's sequence is not played yet.

namespace formhand {

class OpponentBehaviour;
class Player;

class OpponentWinInteraction {
public:
    static void Interaction(Player& player, OpponentBehaviour& opponent);
};

} // namespace formhand
