#pragma once
// The bot behind --autoplay: it plays the game through the same input path a person uses. At the end of each
// frame it looks at the world (the player's hand, its key opponents and the encounters of the loaded level,
// the win and lose screens) and pushes pointer and key events to the input system, which hands them to the
// game at the start of the next frame, as it would a window's:
//
//   - the joystick: a press inside its touch area, then a drag from there in the direction of the next target
//     (joystick x is world x, joystick y is world z);
//   - the form buttons on the screen, tapped by a second finger where they are drawn (a locked button does
//     not answer): the form that gets through the next encounter, or, playing to lose, the one that loses
//     the duel against a key opponent (one whose losing form's button is locked is beaten instead);
//   - the end screens: a click at the centre of the screen's button once the level has a result.
//
// After `levels` level results (won or lost) it asks the run to quit; a level that has no result after
// kLevelTimeoutSeconds of game time is an error line and ends the run. The report gains "autoplay".
//
//     runtime.AddSubsystem(std::make_unique<Autoplay>(runtime, AutoplayMode::Win, 3));

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input_events.h"
#include "engine/core/math.h"
#include "engine/runtime.h"
#include "game/hands/hand_states.h"

namespace formhand {
class OpponentBehaviour;
class Player;
} // namespace formhand

namespace app {

enum class AutoplayMode { Win, Lose };

// What the hand meets on its way.
enum class EncounterKind { Opponent, Wall, Rope, Slit, Tutorial };

// The form to take against an encounter whose own form (for opponents and tutorial hands) is `form`; empty
// when no form gets through it (an idle opponent). Playing to lose changes only the duels: the form that the
// opponent beats.
std::optional<formhand::HandStates> FormFor(EncounterKind kind, formhand::HandStates form, AutoplayMode mode);

// A joystick drag in canvas pixels: pressed at `from`, moved to `to`.
struct JoystickDrag {
    engine::Vec2 from{0.0f};
    engine::Vec2 to{0.0f};
};
// The drag that steers the hand along the world direction `direction` (x, z); straight ahead (+z) when the
// direction has no length.
JoystickDrag DragToward(engine::Vec2 direction);

// Resident memory of this process in kB: now (VmRSS) and at its peak (VmHWM); 0 when unknown.
long ResidentKilobytes();
long PeakResidentKilobytes();

class Autoplay : public engine::Subsystem {
public:
    static constexpr double kLevelTimeoutSeconds = 300.0;
    // The joystick's touch area is the lower half of the canvas; the bot presses in its middle.
    static constexpr float kPressX = 540.0f;
    static constexpr float kPressY = 480.0f;
    static constexpr float kDragPixels = 200.0f;
    // Results after which the resident memory is noted for the report.
    static constexpr int kEarlyMemoryLevel = 30;

    // `levels` 0: no limit.
    Autoplay(engine::Runtime& runtime, AutoplayMode mode, int levels);
    const char* Name() const override { return "autoplay"; }
    void LateFrame() override;
    void Report(engine::Json& report) override;

    // The results seen so far, in order ("won", "lost").
    void SetLevels(int levels) { _levels = levels; }
    const std::vector<std::string>& Results() const { return _results; }
    bool TimedOut() const { return _timedOut; }

private:
    struct Target {
        EncounterKind kind = EncounterKind::Opponent;
        engine::Vec3 position{0.0f};
        formhand::HandStates form = formhand::HandStates::Idle;
    };

    void CountResults();
    void PressEndScreen(formhand::Player& player);
    void Play(formhand::Player& player);
    std::optional<Target> NextTarget(const formhand::Player& player, engine::Vec3 from) const;
    engine::Vec2 Steer(const formhand::Player& player, engine::Vec3 from, engine::Vec3 to) const;
    // The opponents that searches find, kept until a component or an object comes or goes.
    std::vector<formhand::OpponentBehaviour*> Opponents() const;
    void HoldJoystick(engine::Vec2 direction);
    void ReleaseJoystick();
    // Whether the buttons that choose `form` are all locked (dimmed, not interactable).
    bool IsLocked(formhand::HandStates form) const;
    void PressFormButton(formhand::HandStates form);
    void Push(engine::InputEventKind kind, engine::Vec2 position, int pointerId = 0);

    engine::Runtime& _runtime;
    mutable std::vector<engine::Handle<formhand::OpponentBehaviour>> _opponents;
    mutable uint64_t _opponentsVersion = 0;
    AutoplayMode _mode;
    int _levels;
    std::vector<std::pair<int, int>> _levelPlaces; // the scene and the level of each result, for the report
    std::vector<std::string> _results;
    size_t _runsSeen = 0;
    double _levelStart = 0.0;
    bool _timedOut = false;
    // Input state as the bot left it.
    bool _joystickHeld = false;
    engine::Vec2 _dragDirection{0.0f};
    bool _formButtonHeld = false;
    bool _formTapLanding = false;
    engine::Vec2 _formButtonAt{0.0f};
    bool _buttonHeld = false;
    engine::Vec2 _buttonAt{0.0f};
    double _lastPress = -1.0;
    // Measures.
    std::chrono::steady_clock::time_point _wallStart;
    double _wallSeconds = 0.0;
    // The program's CPU time at the start and until the last result: the speed by it is the game's own,
    // which other programs on a busy machine do not slow down. Below 0 where the platform has no such clock.
    double _cpuStart = 0.0;
    double _cpuSeconds = -1.0;
    double _simulatedSeconds = 0.0;
    long _rssEarly = 0;
    long _rssLast = 0;
};

} // namespace app
