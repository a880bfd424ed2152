/*
 * Counts, prints and hands out log lines from one process-wide state. Lines go through Log::Write,
 * which counts them, prints them if the level and the quiet setting allow, then passes them to the
 * sinks. LogCapture is one such sink: it registers on construction, unregisters on destruction and
 * answers queries about the lines in between.
 */
#include "engine/diag/log.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <map>

namespace engine {

namespace {
struct LogState {
    std::array<size_t, 4> counts{};
    LogLevel printLevel = LogLevel::Message;
    bool quiet = false;
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};
LogState& State() {
    // Built on first use, so a line logged during static initialisation finds it ready.
    static LogState s;
    return s;
}
} // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Message:
        return "message";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "message";
}

void Log::Write(LogLevel level, const std::string& text) {
    LogState& s = State();
    // Counted before the print test, so hidden lines still show up in Count; the sinks below get
    // them too.
    s.counts[static_cast<size_t>(level)]++;
    if (!s.quiet && level >= s.printLevel) {
        if (level == LogLevel::Message)
            std::cerr << text << '\n';
        else
            std::cerr << "[" << LevelName(level) << "] " << text << '\n';
    }
    if (!s.sinks.empty()) {
        const LogLine line{level, text};
        // Erasing from the map being walked would invalidate the iterator. With the copy, a sink
        // removed by an earlier one still gets this line.
        auto sinks = s.sinks; // a sink may remove itself
        for (auto& [id, sink] : sinks)
            sink(line);
    }
}

void Log::SetPrintLevel(LogLevel level) {
    State().printLevel = level;
}

void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

size_t Log::Count(LogLevel level) {
    return State().counts[static_cast<size_t>(level)];
}

void Log::ResetCounts() {
    State().counts = {};
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer sink.
    const int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    State().sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so it must be gone before _lines is destroyed; the
    // destructor body runs early enough for that.
    _sink = Log::AddSink([this](const LogLine& line) { _lines.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(_sink);
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : _lines)
        if (l.level == level)
            out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(const std::string& text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

size_t LogCapture::CountOf(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

size_t LogCapture::CountExact(const std::string& text) const {
    return static_cast<size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

} // namespace engine
