#pragma once
// The duel the opponent hand has won, started by the arbiter right after the
// line-up; it plays in the running camera. The opponent rises and strikes in
// the way of its form: the rock punches (hit at 0.75 s), the scissors lunge
// (hit at 0.6 s), the paper wraps the player's hand, which shrinks to 0.5 (hit
// at 0.65 s, with the failure pulse already at 0.25 s). The hit costs the
// player 0.25 hit points (the fourth loses the level, and the sequence plays
// on), blinks its hand, brings it back to size and knocks it back, and frees it
// (CurremtInteraction None). The opponent returns to its start and re-arms its
// draw zone (1.0 s for rock and scissors, 0.65 s for paper, its tweens ending
// 0.25 s later) and stays in the game.
//
// Its steps are marked in the trace ("OpponentWinInteraction: 3: punch"):
//
//   1: rise 0; 2: draw back 0.25 (rock, scissors) or 2: grab 0.25 (paper);
//   rock: 3: punch 0.5, hit 0.75, return 1.0; scissors: 3: lunge 0.5, hit 0.6,
//   return 1.0; paper: 3: wrap 0.35, 4: release 0.65 (the hit and the return)
//
// The working record holds both hands, the player's rotation after the line-up
// and the opponent's position; every step gets a copy. The sequence watches both
// hands and their models: a level unloaded meanwhile ends it quietly.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/sequence/sequence.h"

namespace engine {
class Transform;
}

namespace formhand {

class OpponentBehaviour;
class Player;

class OpponentWinInteraction {
public:
    static constexpr const char* kSequenceName = "OpponentWinInteraction";

    static void Interaction(Player& player, OpponentBehaviour& opponent);
    static void OpponentWins(Player& player, OpponentBehaviour& opponent);
    // Damages the player, brings its hand back to size and knocks it back along
    // its own facing
    // (`pushingObject` is not used for the direction), then frees it.
    static void RefreshPlayerAfterLoseInteraction(Player& player, engine::Transform& pushingObject);
    // Back to size, pose and height 0, and the draw zone armed again.
    static void RefreshOpponentAfterWinInterraction(OpponentBehaviour& opponent);

private:
    using PlayerRef = engine::Handle<Player>;
    using OpponentRef = engine::Handle<OpponentBehaviour>;
    struct Record {
        PlayerRef player;
        OpponentRef opponent;
        engine::Quat startPlayerRotation;
        engine::Vec3 startOpponentPosition;
    };
    static engine::Sequence Wins(Record record);
    static engine::Sequence HitAfter(Record record, float seconds);
    static engine::Sequence ReturnAfter(Record record, float seconds);
    static void Hit(const Record& record);
    static void FlashTheHit();
    static void Return(const Record& record);
    // The player's model back in place and its hand turned as it was after the
    // line-up, then the damage.
    static void PutThePlayerBack(const Record& record);
};

} // namespace formhand
