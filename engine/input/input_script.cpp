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

} // namespace

std::vector<TimedInputEvent> ParseInputScript(const Json& document, const std::string& file,
                                              std::optional<double>* runEnd) {
    if (!document.is_array())
        throw DataError(file + ": expected a list of timed events");
    std::vector<TimedInputEvent> out;
    out.reserve(document.size());
    double previous = 0.0;
    for (size_t i = 0; i < document.size(); ++i) {
        const Json& e = document[i];
        const std::string where = file + ": event " + std::to_string(i);
        auto fail = [&](const std::string& what) { throw DataError(where + ": " + what); };
        auto number = [&](const char* key) {
            if (!e.contains(key))
                fail(std::string("\"") + key + "\" is missing");
            const Json& v = e.at(key);
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                fail(std::string("\"") + key + "\": expected a number");
            return v.get<double>();
        };
        if (!e.is_object())
            fail("expected an object with \"time\" and \"event\"");
        TimedInputEvent t;
        t.time = number("time");
        if (t.time < 0.0)
            fail("\"time\": must not be negative");
        if (t.time > limits::kInputScriptSeconds)
            fail("\"time\": more than " + std::to_string(static_cast<int>(limits::kInputScriptSeconds)) +
                 " seconds from the start");
        if (t.time < previous)
            fail("\"time\": must not be earlier than the event before");
        previous = t.time;
        if (!e.contains("event") || !e.at("event").is_string())
            fail("\"event\": expected one of pointer_down, pointer_move, pointer_up, key_down, key_up");
        const std::string name = e.at("event").get<std::string>();
        if (name == "end") {
            if (i + 1 != document.size())
                fail("\"event\": \"end\" closes the script; nothing may follow it");
            if (e.size() != 2)
                fail("an end entry has only \"time\" and \"event\"");
            if (runEnd)
                *runEnd = t.time;
            break;
        }
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (name == k.name)
                kind = &k;
        if (!kind)
            fail("\"event\": \"" + name +
                 "\" is not one of pointer_down, pointer_move, pointer_up, key_down, key_up");
        t.event.kind = kind->kind;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            const bool allowed =
                key == "time" || key == "event" ||
                (kind->pointer ? key == "x" || key == "y" || key == "pointer" : key == "key");
            if (!allowed)
                fail("\"" + key + "\" does not belong to a " + name + " event");
        }
        if (kind->pointer) {
            // A position is a float: a double beyond its range has no float value.
            auto coordinate = [&](const char* key) {
                const double v = number(key);
                if (std::abs(v) > std::numeric_limits<float>::max())
                    fail(std::string("\"") + key + "\": expected a number within the screen's range");
                return static_cast<float>(v);
            };
            t.event.position = Vec2(coordinate("x"), coordinate("y"));
            if (e.contains("pointer")) {
                const Json& p = e.at("pointer");
                if (!p.is_number_integer() || p.get<int64_t>() < 0 || p.get<int64_t>() > kMaxPointerId)
                    fail("\"pointer\": expected a whole number from 0 (the mouse) to " +
                         std::to_string(kMaxPointerId));
                t.event.pointerId = static_cast<int>(p.get<int64_t>());
            }
        } else {
            if (!e.contains("key") || !e.at("key").is_string() || e.at("key").get<std::string>().empty())
                fail("\"key\": expected the name of a key (\"Q\", \"Space\"...)");
            t.event.key = e.at("key").get<std::string>();
        }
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
