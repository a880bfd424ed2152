#pragma once
// The scripted scenes of the obstacles, each a static class whose one operation starts a sequence and
// returns at once. Each step is a trace mark ("WallInteractionHandler: D: impact") and the steps chain on
// tween completions and real-time delays, counted from the call:
//
//   wall   start 0, A land 0.25, B rear up 0.5, C close-up 0.75, D impact 1.05, E recover 1.75,
//          F face on and G settle 1.85, H release 1.95, D2 clear pieces 3.05
//   rope   as the wall, D the cut (the rope tears in the middle), no clearing step
//   slit   start 0, A line up 0.25, B pass through 0.5, C come out 1.0, D settle 1.1, E release 1.2
//
// From the start to the release InInteraction is raised and the player's CurremtInteraction names the
// obstacle. A sequence whose hand or obstacle goes away (the level unloaded, a destroyer volume) ends
// quietly with one log line and touches nothing more.

namespace formhand {

class Player;
class BrickWall;
class RopeWall;
class SlitWall;

class WallInteractionHandler {
public:
    static constexpr const char* kName = "WallInteractionHandler";
    static void InteractWall(Player& player, BrickWall& wall);
};

class RopeInteractionHandler {
public:
    static constexpr const char* kName = "RopeInteractionHandler";
    static void InteractRope(Player& player, RopeWall& rope);
};

class SlitInteractionHandler {
public:
    static constexpr const char* kName = "SlitInteractionHandler";
    static void InteractSlit(Player& player, SlitWall& wall);
};

} // namespace formhand
