#pragma once
// The duel the player's hand has won, started by the arbiter right after the
// line-up. The hand rises, lands before the opponent and strikes it in the way
// of its form, the close-up camera comes in, the destruction bomb breaks the
// opponent's breakable model, the running camera comes back and the beaten
// opponent is struck off KeyOpponents; an empty list wins the level before the
// hand is freed (CurremtInteraction None).
//
// Rock and scissors: close-up at 0.35 s, bomb set off at 0.65 s (it goes off
// 0.2 s later), back and freed at 1.25 s. Paper: the hand swells to 1.25, wraps
// the opponent, which shrinks to 0.4 and stays so, and is freed at 0.75 s. The
// beaten opponent shows its own form until the bomb breaks it (0.85 s, paper
// 0.75 s); the switch back waits until the close-up has blended in and held
// (paper: 1.2 s). The hand's body was stopped at the line-up, so the hand stands
// where the steps put it. The steps chain on tween completions and real-time
// delays and are marked in the trace ("PlayerWinInteraction: 2: close in"):
//
//   1: rise 0; 2: close in 0.25;
//   rock and scissors: 3: attack 0.35, 4: bomb 0.65, 5: recover 1.25;
//   paper: 3: wrap 0.35, 4: bomb 0.55, 5: recover 0.75 (the grab let go at 0.85)
//
// The sequence watches both hands and their models: a level unloaded meanwhile
// ends it quietly, touching nothing.

#include "engine/core/object.h"
#include "engine/sequence/sequence.h"

namespace formhand {

class OpponentBehaviour;
class Player;

class PlayerWinInteraction {
public:
    static constexpr const char* kSequenceName = "PlayerWinInteraction";

    static void Interaction(Player& player, OpponentBehaviour& opponent);
    static void PlayerWins(Player& player, OpponentBehaviour& opponent);
    // Strikes the first occurrence of the opponent off the player's KeyOpponents,
    // then counts them.
    static void RemoveOpponentFromPlayerList(Player& player, OpponentBehaviour& opponent);
    // An empty KeyOpponents wins the level.
    static void CheckOpponentsCount(Player& player);

private:
    // The working record: the hands of this duel.
    struct Record {
        engine::Handle<Player> player;
        engine::Handle<OpponentBehaviour> opponent;
    };
    static engine::Sequence Wins(Record record);
    static engine::Sequence StrikeAndBreak(Record record);
    static engine::Sequence RockOrScissorsRecover(Record record);
    static engine::Sequence Wrap(Record record);
    static engine::Sequence PaperReleaseLater(Record record);
    // The last step of both branches: the running camera, the list, the hand
    // freed.
    static void Finish(Player& player, OpponentBehaviour& opponent);
};

} // namespace formhand
