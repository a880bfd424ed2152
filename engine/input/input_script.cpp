#include "engine/input/input_script.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/assets/assets.h"
#include "engine/core/data_limits.h"

namespace engine {

namespace {

struct Kind {
    const char* name;
    InputEventKind kind;
    bool pointer;
};
constexpr Kind kKinds[] = {{"pointer_down", InputEventKind::PointerDown, true},
                           {"pointer_move", InputEventKind::PointerMove, true},
                           {"pointer_up", InputEventKind::PointerUp, true},
                           {"key_down", InputEventKind::KeyDown, false},
                           {"key_up", InputEventKind::KeyUp, false}};
constexpr int kMaxPointerId = 31;

// One entry of a script, read field by field; each mistake throws a DataError naming the file, the event's
// place in the list and the field.
class EventReader {
public:
    EventReader(const Json& entry, std::string where) : _e(entry), _where(std::move(where)) {}

    [[noreturn]] void Fail(const std::string& what) const { throw DataError(_where + ": " + what); }

    double Number(const char* key) const {
        if (!_e.contains(key))
            Fail(std::string("\"") + key + "\" is missing");
        const Json& v = _e.at(key);
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            Fail(std::string("\"") + key + "\": expected a number");
        return v.get<double>();
    }

    // The entry's time: from the start, within the script's length, not before the event before.
    double Time(double previous) const {
        if (!_e.is_object())
            Fail("expected an object with \"time\" and \"event\"");
        const double time = Number("time");
        if (time < 0.0)
            Fail("\"time\": must not be negative");
        if (time > limits::kInputScriptSeconds)
            Fail("\"time\": more than " + std::to_string(static_cast<int>(limits::kInputScriptSeconds)) +
                 " seconds from the start");
        if (time < previous)
            Fail("\"time\": must not be earlier than the event before");
        return time;
    }

    std::string EventName() const {
        if (!_e.contains("event") || !_e.at("event").is_string())
            Fail("\"event\": expected one of pointer_down, pointer_move, pointer_up, key_down, key_up");
        return _e.at("event").get<std::string>();
    }

    // The kind named `name`, whose entry holds only the fields of its kind.
    const Kind& KindOf(const std::string& name) const {
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (name == k.name)
                kind = &k;
        if (!kind)
            Fail("\"event\": \"" + name +
                 "\" is not one of pointer_down, pointer_move, pointer_up, key_down, key_up");
        for (auto it = _e.begin(); it != _e.end(); ++it) {
            const std::string& key = it.key();
            const bool allowed =
                key == "time" || key == "event" ||
                (kind->pointer ? key == "x" || key == "y" || key == "pointer" : key == "key");
            if (!allowed)
                Fail("\"" + key + "\" does not belong to a " + name + " event");
        }
        return *kind;
    }

    void ReadPointer(InputEvent& event) const {
        // A position is a float: a double beyond its range has no float value.
        auto coordinate = [&](const char* key) {
            const double v = Number(key);
            if (std::abs(v) > std::numeric_limits<float>::max())
                Fail(std::string("\"") + key + "\": expected a number within the screen's range");
            return static_cast<float>(v);
        };
        event.position = Vec2(coordinate("x"), coordinate("y"));
        if (_e.contains("pointer")) {
            const Json& p = _e.at("pointer");
            if (!p.is_number_integer() || p.get<int64_t>() < 0 || p.get<int64_t>() > kMaxPointerId)
                Fail("\"pointer\": expected a whole number from 0 (the mouse) to " +
                     std::to_string(kMaxPointerId));
            event.pointerId = static_cast<int>(p.get<int64_t>());
        }
    }

    void ReadKey(InputEvent& event) const {
        if (!_e.contains("key") || !_e.at("key").is_string() || _e.at("key").get<std::string>().empty())
            Fail("\"key\": expected the name of a key (\"Q\", \"Space\"...)");
        event.key = _e.at("key").get<std::string>();
    }

    size_t Size() const { return _e.size(); }

private:
    const Json& _e;
    std::string _where;
};

} // namespace

std::vector<TimedInputEvent> ParseInputScript(const Json& document, const std::string& file,
                                              std::optional<double>* runEnd) {
    if (!document.is_array())
        throw DataError(file + ": expected a list of timed events");
    std::vector<TimedInputEvent> out;
    out.reserve(document.size());
    double previous = 0.0;
    for (size_t i = 0; i < document.size(); ++i) {
        const EventReader entry(document[i], file + ": event " + std::to_string(i));
        TimedInputEvent t;
        t.time = entry.Time(previous);
        previous = t.time;
        const std::string name = entry.EventName();
        if (name == "end") {
            if (i + 1 != document.size())
                entry.Fail("\"event\": \"end\" closes the script; nothing may follow it");
            if (entry.Size() != 2)
                entry.Fail("an end entry has only \"time\" and \"event\"");
            if (runEnd)
                *runEnd = t.time;
            break;
        }
        const Kind& kind = entry.KindOf(name);
        t.event.kind = kind.kind;
        if (kind.pointer)
            entry.ReadPointer(t.event);
        else
            entry.ReadKey(t.event);
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<TimedInputEvent> LoadInputScript(const std::filesystem::path& file,
                                             std::optional<double>* runEnd) {
    return ParseInputScript(Assets::ReadJsonFile(file), file.string(), runEnd);
}

Json InputScriptJson(const std::vector<TimedInputEvent>& events, std::optional<double> runEnd) {
    Json out = Json::array();
    for (const TimedInputEvent& t : events) {
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (k.kind == t.event.kind)
                kind = &k;
        Json e = {{"time", t.time}, {"event", kind->name}};
        if (kind->pointer) {
            e["x"] = t.event.position.x;
            e["y"] = t.event.position.y;
            if (t.event.pointerId != 0)
                e["pointer"] = t.event.pointerId;
        } else {
            e["key"] = t.event.key;
        }
        out.push_back(std::move(e));
    }
    if (runEnd)
        out.push_back({{"time", *runEnd}, {"event", "end"}});
    return out;
}

bool WriteInputScript(const std::filesystem::path& file, const std::vector<TimedInputEvent>& events,
                      std::optional<double> runEnd, std::string& error) {
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (f) {
            // One event a line: a script stays readable and diffs well.
            const Json script = InputScriptJson(events, runEnd);
            f << "[";
            for (size_t i = 0; i < script.size(); ++i)
                f << (i ? ",\n  " : "\n  ") << script[i].dump();
            f << "\n]\n";
        }
        if (!f) {
            error = "cannot write the input recording " + file.string();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot write the input recording " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine
