#pragma once
// The rope's scripted scene: the scissors face the far point, jump up to the rope, rear up with a twist of
// 60 degrees, the close-up comes in, the hand snaps one unit ahead and the rope tears in the middle; then
// the hand settles and is given back to the player. Its steps, each a trace mark
// ("RopeInteractionHandler: D: cut"), counted from the call:
//
//   Start 0, A: land 0.25, B: rear up 0.5, C: close-up 0.75, D: cut 1.05, E: recover 1.75,
//   F: face on and G: settle 1.85, H: release 1.95
//
// Beside the wall's scene it lands 1 unit (not 1.5) in front, twists the model root's first child in B and
// untwists it in E, uses a weaker bomb and the soft pulse, and has no clearing step. A sequence whose hand
// or rope goes away ends quietly with one message line.

namespace formhand {

class Player;
class RopeWall;

class RopeInteractionHandler {
public:
    static constexpr const char* kName = "RopeInteractionHandler";
    // Starts the sequence and returns at once.
    static void InteractRope(Player& player, RopeWall& rope);
};

} // namespace formhand
