#pragma once
// The brick wall's scripted scene: the rock jumps up to the wall, rears up, the close-up comes in, the hand
// punches one unit ahead, the player's bomb blows the pieces apart, and the hand settles back into its run
// and is given back to the player. Its steps, each a trace mark ("WallInteractionHandler: D: impact"),
// counted from the call:
//
//   Start 0, A: land 0.25, B: rear up 0.5, C: close-up 0.75, D: impact 1.05, E: recover 1.75,
//   F: face on and G: settle 1.85, H: release 1.95, D2: clear pieces 3.05
//
// The hand lands 1.5 units in front of a wall that faces it, at height 0, and ends facing the far point 2
// units behind the wall. A sequence whose hand or wall goes away (the level unloaded, a destroyer volume)
// ends quietly with one message line and touches nothing more.

namespace formhand {

class Player;
class BrickWall;

class WallInteractionHandler {
public:
    static constexpr const char* kName = "WallInteractionHandler";
    // Starts the sequence and returns at once.
    static void InteractWall(Player& player, BrickWall& wall);
};

} // namespace formhand
