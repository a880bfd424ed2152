#pragma once
// The engine's log: debug, message, warning and error lines to stderr, counted per level. Tests capture the
// lines to check them word for word.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Message = 1, Warning = 2, Error = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Debug(const std::string& text) { Write(LogLevel::Debug, text); }
    static void Message(const std::string& text) { Write(LogLevel::Message, text); }
    static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    static void Error(const std::string& text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, const std::string& text);

    // Lines below this level are counted but not printed (debug lines are hidden by default).
    static void SetPrintLevel(LogLevel level);
    static void SetQuiet(bool quiet);
    static size_t Count(LogLevel level);
    static void ResetCounts();
    static const char* LevelName(LogLevel level);

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every log line while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(const std::string& text) const;
    size_t CountOf(LogLevel level) const;
    // How many lines are exactly `text`.
    size_t CountExact(const std::string& text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
    int _sink;
};

} // namespace engine
