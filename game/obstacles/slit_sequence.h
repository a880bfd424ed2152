#pragma once
// The slit's scripted scene, played on the running camera: the paper hops to 1 unit in front of the
// opening, turns side on (world yaw 270 degrees, whatever the slit's orientation) with the paper-pass
// animation, jumps through to 1 unit behind the opening, turns to face onward along the slit's backward
// direction and is given back to the player. Its steps, each a trace mark
// ("SlitInteractionHandler: B: pass through"), counted from the call:
//
//   Start 0, A: line up 0.25, B: pass through 0.5, C: come out 1.0, D: settle 1.1, E: release 1.2
//
// The turn started in C runs on until 1.25 s. A sequence whose hand or slit goes away ends quietly with one
// message line.

namespace formhand {

class Player;
class SlitWall;

class SlitInteractionHandler {
public:
    static constexpr const char* kName = "SlitInteractionHandler";
    // Starts the sequence and returns at once.
    static void InteractSlit(Player& player, SlitWall& wall);
};

} // namespace formhand
