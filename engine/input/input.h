#pragma once
// The input subsystem: takes raw events from any source (a window, an input script, a test), keeps the keys
// held down and hands pointer events to the user interface's event system. Events pushed during a frame are
// handled at the start of the next frame, in the order pushed; script events join them when they fall due.
//
// Game code asks the Input facade: Input::GetKey("Q") while Q is held down, GetKeyDown/GetKeyUp in the frame
// it went down or up; GetPointer, GetPointerDown and GetPointerUp do the same for the mouse button (pointer
// 0) and each finger. A press seen in a frame counts in that frame: a key or button pressed and released
// between two frames (a quick tap, or a script's down and up at one time) reads as held for that frame.

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/input_events.h"
#include "engine/input/input_script.h"
#include "engine/runtime.h"
#include "engine/ui/event_system.h"

namespace engine {

class InputSystem : public Subsystem {
public:
    explicit InputSystem(Runtime& runtime);
    const char* Name() const override { return "input"; }
    void FrameStart() override;
    void Report(Json& report) override;

    // Queues an event for the start of the next frame.
    void Push(const InputEvent& event);
    // Plays a script from the start of the run; replaces any script before. Throws DataError when malformed.
    void LoadScript(const std::filesystem::path& file);
    void SetScript(std::vector<TimedInputEvent> events);
    // The time of the script's last event (0 without a script).
    double ScriptEnd() const;
    // When the recorded run the script came from ended, if the script says.
    std::optional<double> ScriptRunEnd() const { return _scriptRunEnd; }

    // From now on every event handled is kept, stamped with the unscaled time of the frame that handles it:
    // played back as a script in frames of the same length, each event reaches the same frame.
    void StartRecording() { _recording = true; }
    bool Recording() const { return _recording; }
    const std::vector<TimedInputEvent>& Recorded() const { return _recorded; }
    size_t ScriptEventsPlayed() const { return _scriptNext; }

    // Key names as pushed ("Q", "Space"); single letters in either case.
    bool GetKey(const std::string& key) const;
    bool GetKeyDown(const std::string& key) const;
    bool GetKeyUp(const std::string& key) const;
    bool GetPointer(int pointerId) const;
    bool GetPointerDown(int pointerId) const;
    bool GetPointerUp(int pointerId) const;
    // Where the mouse or a finger was last seen (the most recent pointer event), in canvas pixels.
    Vec2 PointerPosition() const { return _pointerPosition; }

    EventSystem& Events() { return _events; }

private:
    void Handle(const InputEvent& event);
    Runtime& _runtime;
    EventSystem _events;
    std::deque<InputEvent> _queue;
    std::vector<TimedInputEvent> _script;
    size_t _scriptNext = 0;
    std::optional<double> _scriptRunEnd;
    bool _recording = false;
    std::vector<TimedInputEvent> _recorded;
    std::set<std::string> _held, _downThisFrame, _upThisFrame;
    std::set<int> _pointersHeld, _pointersDownThisFrame, _pointersUpThisFrame;
    Vec2 _pointerPosition{0.0f};
    size_t _handled = 0;
};

// Short forms for game code; they read the current runtime's input subsystem.
class Input {
public:
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);
    static bool GetKeyUp(const std::string& key);
    static bool GetPointer(int pointerId);
    static bool GetPointerDown(int pointerId);
    static bool GetPointerUp(int pointerId);
    static Vec2 PointerPosition();
    static void Push(const InputEvent& event);
    // Null outside a runtime.
    static InputSystem* System();
};

} // namespace engine
