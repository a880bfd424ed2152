/*
 * Plays levels by itself, one decision per frame in LateFrame: lift the form finger, book finished
 * levels, then either work the end screen or play on. Playing picks a target, chooses the form
 * that target calls for, bends the course around opponents in the way and turns the result into a
 * joystick drag. Everything goes out through Push as pointer events, and the held flags record
 * which presses still need a release. CountResults also takes the time and memory figures that
 * Report later writes.
 */
#include "app/autoplay.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/input/input.h"
#include "engine/time/cpu_clock.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "game/duels/interaction_handler.h"
#include "game/duels/tutorial_trigger.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_controller.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/player.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"

namespace app {

using formhand::HandStates;

namespace {

// An opponent's trigger reaches 1.3 units; the hand keeps this far to the side of one it does not duel.
constexpr float kClearance = 2.2f;
// Larger than kClearance, so a waypoint lies 0.6 units outside the band in which an opponent
// counts as being in the way.
constexpr float kSidestep = 2.8f;
// The ground's edges stand at x = +-6.25.
constexpr float kLaneLimit = 4.8f;
// Directions closer than this (cosine) are the same drag.
constexpr float kSameDirection = 0.9995f;
// Counted in unscaled time from the release of the last end-screen press; if the screen is still
// there afterwards, the button is pressed again.
constexpr double kButtonRetrySeconds = 0.5;
// The joystick is held by the mouse pointer; the form buttons are tapped by a finger beside it.
constexpr int kFormFinger = 1;

// The form that `form` beats.
HandStates BeatenBy(HandStates form) {
    // Any value other than the three forms gives Idle, so callers need no check of their own
    // before asking.
    switch (form) {
    case HandStates::Rock:
        return HandStates::Scissors;
    case HandStates::Paper:
        return HandStates::Rock;
    case HandStates::Scissors:
        return HandStates::Paper;
    default:
        return HandStates::Idle;
    }
}

// The form that beats `form`: the three forms go round, so it is the one that `form`'s victim beats.
HandStates Beating(HandStates form) {
    // Rock gives Scissors, and Scissors gives Paper, which beats Rock. Idle stays Idle through
    // both steps.
    return BeatenBy(BeatenBy(form));
}

// Without a readable status file the loop ends at once and the result is 0, the same as for a
// field that is not listed.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the match cover the whole field name, so a longer name that merely starts
    // with `field` is not taken for it.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) {
            // Extraction skips the padding and stops at the unit: "VmRSS:   1234 kB" yields 1234.
            std::istringstream rest(line.substr(prefix.size()));
            long kb = 0;
            rest >> kb;
            return kb;
        }
    return 0;
}

// Drops the height, so distances and directions are measured on the ground plane; world z becomes
// the vector's y.
engine::Vec2 Flat(engine::Vec3 v) {
    return {v.x, v.z};
}

// A handle that resolves to nothing counts as Idle, which the callers treat as having no form to
// duel.
HandStates FormOf(const engine::Handle<formhand::HandFormationHandler>& formation) {
    const formhand::HandFormationHandler* f = formation.Get();
    return f ? f->HandState : HandStates::Idle;
}

bool IsKey(const formhand::Player& player, const formhand::OpponentBehaviour* opponent) {
    for (const auto& key : player.KeyOpponents)
        if (key.Get() == opponent)
            return true;
    return false;
}

} // namespace

// The three obstacles each need a fixed form and ignore both `form` and `mode`. Tutorial hands are
// matched with their own form, and only a duel depends on the mode.
std::optional<HandStates> FormFor(EncounterKind kind, HandStates form, AutoplayMode mode) {
    switch (kind) {
    case EncounterKind::Wall:
        return HandStates::Rock;
    case EncounterKind::Rope:
        return HandStates::Scissors;
    case EncounterKind::Slit:
        return HandStates::Paper;
    case EncounterKind::Tutorial:
        if (form == HandStates::Idle)
            return std::nullopt;
        return form;
    case EncounterKind::Opponent:
        if (form == HandStates::Idle)
            return std::nullopt;
        // Against Rock, Win answers Paper and Lose answers Scissors.
        return mode == AutoplayMode::Win ? Beating(form) : BeatenBy(form);
    }
    return std::nullopt;
}

// A direction of (3, 4) has length 5 and unit (0.6, 0.8), so the drag runs from (540, 480) to
// (660, 640). The drag's length is the same for any direction; only its angle carries information.
JoystickDrag DragToward(engine::Vec2 direction) {
    const float length = glm::length(direction);
    const engine::Vec2 unit = length > 1e-6f ? direction / length : engine::Vec2{0.0f, 1.0f};
    const engine::Vec2 from{Autoplay::kPressX, Autoplay::kPressY};
    return {from, from + unit * Autoplay::kDragPixels};
}

long ResidentKilobytes() {
    return StatusKilobytes("VmRSS");
}

long PeakResidentKilobytes() {
    return StatusKilobytes("VmHWM");
}

// Both clocks start at construction, so time spent before the first level is part of the speed
// figures.
Autoplay::Autoplay(engine::Runtime& runtime, AutoplayMode mode, int levels)
    : _runtime(runtime), _mode(mode), _levels(levels), _wallStart(std::chrono::steady_clock::now()),
      _cpuStart(engine::ProcessCpuSeconds()) {}

// The order matters: the form finger is lifted before anything can tap again, and results are
// counted before acting, because counting may ask for the quit that makes further input pointless.
void Autoplay::LateFrame() {
    if (_runtime.QuitRequested())
        return;
    // A form button is held for one frame, then the finger lifts: the click chooses at the start of the next
    // frame, so no new tap goes before it.
    _formTapLanding = _formButtonHeld;
    // _formTapLanding was copied from the flag before it is cleared here. A tap pressed in frame N
    // is therefore lifted in N+1, and the next one can come in N+2 at the earliest.
    if (_formButtonHeld) {
        Push(engine::InputEventKind::PointerUp, _formButtonAt, kFormFinger);
        _formButtonHeld = false;
    }
    CountResults();
    if (_runtime.QuitRequested())
        return;
    const auto& runs = formhand::GameManager::LevelRuns();
    formhand::Player* player =
        engine::World::HasCurrent() ? _runtime.GetWorld().FindFirst<formhand::Player>() : nullptr;
    // The flag is dropped without a PointerUp, so the first HoldJoystick of the next level presses
    // afresh instead of assuming a drag is in progress.
    if (!player || runs.empty()) {
        // Between levels: the joystick that was held went with its level.
        _joystickHeld = false;
        return;
    }
    if (!runs.back().result.empty())
        PressEndScreen(*player);
    else
        Play(*player);
}

// _runsSeen is a cursor into the list of runs. It stops at the first run without a result, so each
// finished run is handled once, even if several finish between two calls.
void Autoplay::CountResults() {
    const auto& runs = formhand::GameManager::LevelRuns();
    const double now = _runtime.GetTime().unscaledTime;
    while (_runsSeen < runs.size() && !runs[_runsSeen].result.empty()) {
        const formhand::LevelRun& run = runs[_runsSeen++];
        // Any finished run restarts the timeout, including one whose result is neither "won" nor
        // "lost" and which is not counted below.
        _levelStart = now;
        if (run.result != "won" && run.result != "lost")
            continue;
        _results.push_back(run.result);
        // Places are kept only with history on, so _levelPlaces may be shorter than _results;
        // Report pairs the two by index.
        if (_runtime.KeepsHistory())
            _levelPlaces.push_back({run.scene, run.level});
        engine::Log::Message("Autoplay: level " + std::to_string(run.level) + " (scene " +
                             std::to_string(run.scene) + ") " + run.result);
        // The figures are overwritten at each counted result, so they end at the last one and
        // leave out the time that follows it.
        _wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
        _simulatedSeconds = now;
        // A negative start means there is no CPU clock; _cpuSeconds then keeps its -1, which
        // Report turns into null.
        if (_cpuStart >= 0.0)
            _cpuSeconds = engine::ProcessCpuSeconds() - _cpuStart;
        _rssLast = ResidentKilobytes();
        // Equality makes this a single sample, taken at the 30th counted result; a shorter run
        // leaves it at 0.
        if (static_cast<int>(_results.size()) == kEarlyMemoryLevel)
            _rssEarly = _rssLast;
        if (_levels > 0 && static_cast<int>(_results.size()) >= _levels) {
            _runtime.RequestQuit();
            return;
        }
    }
    // _levelStart begins at 0, so a run that never reaches a first level times out as well. If the
    // cursor has passed all runs, none is in progress and the message says "no level".
    if (now - _levelStart > kLevelTimeoutSeconds) {
        const std::string which = _runsSeen < runs.size()
                                      ? "level " + std::to_string(runs[_runsSeen].level) + " (scene " +
                                            std::to_string(runs[_runsSeen].scene) + ")"
                                      : "no level";
        engine::Log::Error("Autoplay: " + which + " had no result within " +
                           std::to_string(static_cast<int>(kLevelTimeoutSeconds)) + " s");
        _timedOut = true;
        _runtime.RequestQuit();
    }
}

// Does at most one thing per call: release the joystick, lift a held button, or press one. Down
// and up thus fall in different frames, and the joystick is let go first because the click uses
// the same pointer.
void Autoplay::PressEndScreen(formhand::Player& player) {
    if (_joystickHeld) {
        ReleaseJoystick();
        return;
    }
    if (_buttonHeld) {
        Push(engine::InputEventKind::PointerUp, _buttonAt);
        _buttonHeld = false;
        _lastPress = _runtime.GetTime().unscaledTime;
        return;
    }
    // Play resets _lastPress to -1, so the first press on a new end screen does not wait.
    if (_lastPress >= 0.0 && _runtime.GetTime().unscaledTime - _lastPress < kButtonRetrySeconds)
        return;
    // The screen the player's hand showed: its name from the hand's field, its button on its first child.
    const bool won = formhand::GameManager::LevelRuns().back().result == "won";
    // The screen's name is read through the type's field information. If the field is missing or
    // does not hold a string, no button matches below and nothing is pressed.
    const engine::FieldInfo* field = player.Type()->FindField(won ? "_winScreen" : "_loseScreen");
    const engine::Json screenName = field ? field->save(&player) : engine::Json();
    for (engine::Button* button : _runtime.GetWorld().FindAll<engine::Button>()) {
        engine::Transform* parent = button->GetTransform().Parent();
        // The is_string test has to come before get<std::string>(), which throws on JSON of
        // another type.
        if (!button->Interactable() || !parent || !screenName.is_string() ||
            parent->Owner().Name() != screenName.get<std::string>() ||
            &parent->ChildObject(0) != &button->Owner())
            continue;
        // Remembered so that the release lands on the same point as the press.
        _buttonAt = engine::ui::WorldRect(button->Owner()).Center();
        Push(engine::InputEventKind::PointerDown, _buttonAt);
        _buttonHeld = true;
        return;
    }
}

void Autoplay::Play(formhand::Player& player) {
    _lastPress = -1.0;
    const engine::Vec3 at = player.GetTransform().Position();
    const std::optional<Target> target = NextTarget(player, at);
    // Forms are changed only outside an interaction; the joystick below is held either way.
    const bool free = !formhand::InteractionHandler::InInteraction &&
                      player.CurremtInteraction.Value() == formhand::InteractionTypes::None;
    if (target && free) {
        std::optional<HandStates> form = FormFor(target->kind, target->form, _mode);
        // A duel that cannot be lost while the losing form's button is locked is won instead, on the way to
        // the next one.
        if (form && target->kind == EncounterKind::Opponent && _mode == AutoplayMode::Lose && IsLocked(*form))
            form = FormFor(target->kind, target->form, AutoplayMode::Win);
        // A tap is sent only when the hand has a different form, so a form that is already right
        // causes no more taps.
        if (form && *form != FormOf(player.HandFormation))
            PressFormButton(*form);
    }
    // With no target left the goal is 10 units straight ahead: from (2, 0, 30) it is (2, 0, 40).
    const engine::Vec3 goal = target ? target->position : at + engine::Vec3{0.0f, 0.0f, 10.0f};
    HoldJoystick(Steer(player, at, goal));
}

// Key opponents are worth turning back for; obstacles and tutorial hands count only while ahead.
// Anything ahead goes before anything behind, and the result is empty when neither list has an
// entry.
std::optional<Autoplay::Target> Autoplay::NextTarget(const formhand::Player& player,
                                                     engine::Vec3 from) const {
    engine::World& world = _runtime.GetWorld();
    std::vector<Target> ahead;
    std::vector<Target> behind;
    // Half a unit of slack keeps an encounter that the hand is just passing: with the hand at z
    // 10, one at z 9.6 still counts as ahead.
    auto add = [&](EncounterKind kind, engine::Vec3 position, HandStates form, bool anywhere) {
        if (position.z >= from.z - 0.5f)
            ahead.push_back({kind, position, form});
        else if (anywhere)
            behind.push_back({kind, position, form});
    };
    for (const auto& key : player.KeyOpponents)
        if (formhand::OpponentBehaviour* opponent = key.Get(); opponent && opponent->IsActive)
            add(EncounterKind::Opponent, opponent->GetTransform().Position(), FormOf(opponent->HandFormation),
                true);
    for (formhand::BrickWall* wall : world.FindAll<formhand::BrickWall>())
        if (wall->IsActive)
            add(EncounterKind::Wall, wall->GetTransform().Position(), HandStates::Rock, false);
    for (formhand::RopeWall* rope : world.FindAll<formhand::RopeWall>())
        if (rope->IsActive)
            add(EncounterKind::Rope, rope->GetTransform().Position(), HandStates::Scissors, false);
    for (formhand::SlitWall* slit : world.FindAll<formhand::SlitWall>())
        if (slit->IsActive)
            add(EncounterKind::Slit, slit->GetTransform().Position(), HandStates::Paper, false);
    for (formhand::HandTuto* tutorial : world.FindAll<formhand::HandTuto>())
        if (FormOf(tutorial->HandFormation) != HandStates::Idle)
            add(EncounterKind::Tutorial, tutorial->GetTransform().Position(), FormOf(tutorial->HandFormation),
                false);
    // Needs a non-empty list, since it starts from front(). On equal distances the first one found
    // stays.
    const auto nearest = [&](const std::vector<Target>& targets) {
        const Target* best = &targets.front();
        for (const Target& t : targets)
            if (glm::length(Flat(t.position - from)) < glm::length(Flat(best->position - from)))
                best = &t;
        return *best;
    };
    if (!ahead.empty()) {
        // The smallest z wins, not the shortest distance, so encounters are met in track order.
        // With the hand at (0, 10), a wall at (4, 12) comes before an opponent at (0, 13),
        // although the opponent is nearer.
        const Target* first = &ahead.front();
        for (const Target& t : ahead)
            if (t.position.z < first->position.z)
                first = &t;
        return *first;
    }
    if (!behind.empty())
        return nearest(behind);
    return std::nullopt;
}

// The search is repeated only when the world's holding version changes. Activity and destruction
// are checked on every call, because the stored handles say nothing about either.
std::vector<formhand::OpponentBehaviour*> Autoplay::Opponents() const {
    engine::World& world = _runtime.GetWorld();
    if (_opponentsVersion != world.HoldingVersion()) {
        _opponents.clear();
        for (formhand::OpponentBehaviour* opponent : world.FindAll<formhand::OpponentBehaviour>(true))
            _opponents.emplace_back(opponent);
        _opponentsVersion = world.HoldingVersion();
    }
    std::vector<formhand::OpponentBehaviour*> out;
    for (const auto& handle : _opponents)
        if (formhand::OpponentBehaviour* opponent = handle.Get(); opponent && !opponent->IsBeingDestroyed() &&
                                                                  !opponent->Owner().IsBeingDestroyed() &&
                                                                  opponent->Owner().ActiveInHierarchy())
            out.push_back(opponent);
    return out;
}

engine::Vec2 Autoplay::Steer(const formhand::Player& player, engine::Vec3 from, engine::Vec3 to) const {
    // Around the nearest opponent on the way that is not the target (not key, or one that cannot be beaten).
    const engine::Vec2 start = Flat(from);
    const engine::Vec2 goal = Flat(to);
    const engine::Vec2 way = goal - start;
    const float length = glm::length(way);
    // Already on the goal: the way has no usable direction, and dividing by its length would fail,
    // so the hand goes straight on.
    if (length < 1e-4f)
        return {0.0f, 1.0f};
    const engine::Vec2 unit = way / length;
    // Points to the right of the way: heading (0, 1) gives (1, 0). A positive `across` below
    // therefore means the opponent is on the right.
    const engine::Vec2 side{unit.y, -unit.x};
    // Starts at the goal's distance, so opponents beyond the goal are ignored, then shrinks with
    // each blocker found until the nearest one has set the waypoint.
    float blockerAlong = length;
    std::optional<engine::Vec2> waypoint;
    for (formhand::OpponentBehaviour* opponent : Opponents()) {
        const bool beatable = opponent->IsActive && FormOf(opponent->HandFormation) != HandStates::Idle;
        // Beatable key opponents are there to be met and inactive ones are no obstacle; other
        // active opponents have to be avoided.
        if ((IsKey(player, opponent) && beatable) || !opponent->IsActive)
            continue;
        const engine::Vec2 p = Flat(opponent->GetTransform().Position());
        const float along = glm::dot(p - start, unit);
        const float across = glm::dot(p - start, side);
        if (along <= 0.0f || along >= blockerAlong || std::abs(across) >= kClearance ||
            glm::length(goal - p) < 1e-3f)
            continue;
        // Pass on the side the hand already leans to, unless that is off the ground.
        engine::Vec2 step = p - side * (across >= 0.0f ? kSidestep : -kSidestep);
        // Heading +z at x -3 with an opponent at x -2.5, the left waypoint would be at -5.3, past
        // the limit, so the hand passes on the right at 0.3.
        if (std::abs(step.x) > kLaneLimit)
            step = p + side * (across >= 0.0f ? kSidestep : -kSidestep);
        blockerAlong = along;
        waypoint = step;
    }
    const engine::Vec2 aim = (waypoint ? *waypoint : goal) - start;
    return glm::length(aim) < 1e-4f ? unit : glm::normalize(aim);
}

// Takes a unit direction, as Steer returns, because the comparison below reads the dot product as
// a cosine.
void Autoplay::HoldJoystick(engine::Vec2 direction) {
    const JoystickDrag drag = DragToward(direction);
    if (!_joystickHeld) {
        Push(engine::InputEventKind::PointerDown, drag.from);
        _joystickHeld = true;
        // A zero direction matches nothing, since its dot product is 0, so the next call is sure
        // to send the first move.
        _dragDirection = engine::Vec2{0.0f};
        return;
    }
    // 0.9995 is about 1.8 degrees. The comparison is with the last direction sent, so a slow turn
    // adds up until it is worth a move.
    if (glm::dot(direction, _dragDirection) >= kSameDirection)
        return;
    Push(engine::InputEventKind::PointerMove, drag.to);
    _dragDirection = direction;
}

void Autoplay::ReleaseJoystick() {
    Push(engine::InputEventKind::PointerUp, DragToward(_dragDirection).to);
    _joystickHeld = false;
    _dragDirection = engine::Vec2{0.0f};
}

// One interactable button is enough to make the form available. With no button for the form at all
// the answer is also false, so "not locked" does not promise that a tap will find something.
bool Autoplay::IsLocked(HandStates form) const {
    bool found = false;
    for (engine::Button* button : _runtime.GetWorld().FindAll<engine::Button>()) {
        if (formhand::UIController::FormChosenBy(*button) != form)
            continue;
        if (button->Interactable())
            return false;
        found = true;
    }
    return found;
}

void Autoplay::PressFormButton(HandStates form) {
    // One tap at a time: while a press is held or its click is still landing, the request is
    // dropped, and Play asks again in a later frame if the form is still wrong.
    if (_formButtonHeld || _formTapLanding)
        return;
    for (engine::Button* button : _runtime.GetWorld().FindAll<engine::Button>()) {
        if (formhand::UIController::FormChosenBy(*button) != form)
            continue;
        // Pressed like any finger would: where the button is drawn, locked or not.
        _formButtonAt = engine::ui::WorldRect(button->Owner()).Center();
        Push(engine::InputEventKind::PointerDown, _formButtonAt, kFormFinger);
        _formButtonHeld = true;
        return;
    }
}

// The default pointer 0 serves the joystick and the end screens, which is why those two must not
// be held together. The runtime has to have an InputSystem by the time this is called.
void Autoplay::Push(engine::InputEventKind kind, engine::Vec2 position, int pointerId) {
    engine::InputEvent event;
    event.kind = kind;
    event.pointerId = pointerId;
    event.position = position;
    _runtime.GetSubsystem<engine::InputSystem>()->Push(event);
}

void Autoplay::Report(engine::Json& report) {
    engine::Json results = engine::Json::array();
    // Stops at the shorter list: without history "results" is empty while "levels_played" still
    // gives the full count.
    for (size_t i = 0; i < _levelPlaces.size() && i < _results.size(); ++i)
        results.push_back(
            {{"scene", _levelPlaces[i].first}, {"level", _levelPlaces[i].second}, {"result", _results[i]}});
    // 600 simulated seconds in 20 wall seconds give 30. Before the first result both are 0 and so
    // is the factor.
    const double speed = _wallSeconds > 0.0 ? _simulatedSeconds / _wallSeconds : 0.0;
    report["autoplay"] = {
        {"mode", _mode == AutoplayMode::Win ? "win" : "lose"},
        {"levels_played", _results.size()},
        {"results", results},
        {"timed_out", _timedOut},
        {"wall_seconds", _wallSeconds},
        {"simulated_seconds", _simulatedSeconds},
        {"speed_factor", speed},
        {"cpu_seconds", _cpuSeconds >= 0.0 ? engine::Json(_cpuSeconds) : engine::Json(nullptr)},
        {"cpu_speed_factor",
         _cpuSeconds > 0.0 ? engine::Json(_simulatedSeconds / _cpuSeconds) : engine::Json(nullptr)},
        {"peak_rss_kb", PeakResidentKilobytes()},
        {"rss_after_30_kb", _rssEarly > 0 ? engine::Json(_rssEarly) : engine::Json(nullptr)},
        {"rss_after_last_kb", _rssLast},
    };
}

} // namespace app
