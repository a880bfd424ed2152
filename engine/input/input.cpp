#include "engine/input/input.h"

#include <cctype>

namespace engine {

namespace {
// Single letters are the same key in either case.
std::string KeyName(const std::string& key) {
    if (key.size() == 1)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return key;
}

const char* KindName(InputEventKind kind) {
    switch (kind) {
    case InputEventKind::PointerDown:
        return "pointer_down";
    case InputEventKind::PointerMove:
        return "pointer_move";
    case InputEventKind::PointerUp:
        return "pointer_up";
    case InputEventKind::KeyDown:
        return "key_down";
    case InputEventKind::KeyUp:
        return "key_up";
    }
    return "";
}
} // namespace

InputSystem::InputSystem(Runtime& runtime) : _runtime(runtime), _events(runtime.GetWorld()) {}

void InputSystem::Push(const InputEvent& event) {
    _queue.push_back(event);
}

void InputSystem::LoadScript(const std::filesystem::path& file) {
    std::optional<double> runEnd;
    SetScript(LoadInputScript(file, &runEnd));
    _scriptRunEnd = runEnd;
}

void InputSystem::SetScript(std::vector<TimedInputEvent> events) {
    _script = std::move(events);
    _scriptNext = 0;
    _scriptRunEnd.reset();
}

double InputSystem::ScriptEnd() const {
    return _script.empty() ? 0.0 : _script.back().time;
}

void InputSystem::FrameStart() {
    _downThisFrame.clear();
    _upThisFrame.clear();
    _pointersDownThisFrame.clear();
    _pointersUpThisFrame.clear();
    const double now = _runtime.GetTime().unscaledTime;
    while (_scriptNext < _script.size() && _script[_scriptNext].time <= now + 1e-9)
        _queue.push_back(_script[_scriptNext++].event);
    if (_queue.empty())
        return;
    // Handlers may push more events; those wait for the next frame.
    std::deque<InputEvent> batch;
    batch.swap(_queue);
    for (const InputEvent& e : batch)
        Handle(e);
}

void InputSystem::Handle(const InputEvent& event) {
    ++_handled;
    if (_recording)
        _recorded.push_back({_runtime.GetTime().unscaledTime, event});
    Trace& trace = _runtime.GetTrace();
    if (trace.Enabled()) {
        Json args = {{"event", KindName(event.kind)}};
        if (event.kind == InputEventKind::KeyDown || event.kind == InputEventKind::KeyUp)
            args["key"] = event.key;
        else
            args.update({{"x", event.position.x}, {"y", event.position.y}, {"pointer", event.pointerId}});
        trace.Instant("input", "input", args);
    }
    switch (event.kind) {
    case InputEventKind::KeyDown: {
        const std::string key = KeyName(event.key);
        if (_held.insert(key).second)
            _downThisFrame.insert(key);
        break;
    }
    case InputEventKind::KeyUp: {
        const std::string key = KeyName(event.key);
        if (_held.erase(key))
            _upThisFrame.insert(key);
        break;
    }
    case InputEventKind::PointerDown:
        _pointersHeld.insert(event.pointerId);
        _pointersDownThisFrame.insert(event.pointerId);
        _pointerPosition = event.position;
        _events.Process(event);
        break;
    case InputEventKind::PointerUp:
        if (_pointersHeld.erase(event.pointerId))
            _pointersUpThisFrame.insert(event.pointerId);
        _pointerPosition = event.position;
        _events.Process(event);
        break;
    default:
        _pointerPosition = event.position;
        _events.Process(event);
        break;
    }
}

void InputSystem::Report(Json& report) {
    report["input"] = {{"events", _handled}, {"script_events", _scriptNext}};
}

bool InputSystem::GetKey(const std::string& key) const {
    const std::string name = KeyName(key);
    return _held.count(name) > 0 || _downThisFrame.count(name) > 0;
}

bool InputSystem::GetKeyDown(const std::string& key) const {
    return _downThisFrame.count(KeyName(key)) > 0;
}

bool InputSystem::GetKeyUp(const std::string& key) const {
    return _upThisFrame.count(KeyName(key)) > 0;
}

bool InputSystem::GetPointer(int pointerId) const {
    return _pointersHeld.count(pointerId) > 0 || _pointersDownThisFrame.count(pointerId) > 0;
}

bool InputSystem::GetPointerDown(int pointerId) const {
    return _pointersDownThisFrame.count(pointerId) > 0;
}

bool InputSystem::GetPointerUp(int pointerId) const {
    return _pointersUpThisFrame.count(pointerId) > 0;
}

InputSystem* Input::System() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSubsystem<InputSystem>() : nullptr;
}

bool Input::GetKey(const std::string& key) {
    InputSystem* s = System();
    return s && s->GetKey(key);
}

bool Input::GetKeyDown(const std::string& key) {
    InputSystem* s = System();
    return s && s->GetKeyDown(key);
}

bool Input::GetKeyUp(const std::string& key) {
    InputSystem* s = System();
    return s && s->GetKeyUp(key);
}

bool Input::GetPointer(int pointerId) {
    InputSystem* s = System();
    return s && s->GetPointer(pointerId);
}

bool Input::GetPointerDown(int pointerId) {
    InputSystem* s = System();
    return s && s->GetPointerDown(pointerId);
}

bool Input::GetPointerUp(int pointerId) {
    InputSystem* s = System();
    return s && s->GetPointerUp(pointerId);
}

Vec2 Input::PointerPosition() {
    InputSystem* s = System();
    return s ? s->PointerPosition() : Vec2(0.0f);
}

void Input::Push(const InputEvent& event) {
    if (InputSystem* s = System())
        s->Push(event);
}

} // namespace engine
