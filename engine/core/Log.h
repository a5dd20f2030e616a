#pragma once
// Three-level log. Every line reads "<game time, 3 decimals> <info|warning|error> <message>" on stderr
// and, when set, in a log file. Every sink gets valid UTF-8: a byte that is not part of a
// well-formed sequence is written as "\xNN". Safe to call from any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Also writes every line to this file (appends, creating it); empty closes it. Only a
    /// regular file is opened, without blocking (a FIFO nobody reads would hold the game
    /// forever): false with the reason in `error` when it cannot be.
    static bool SetFile(const std::string& path, std::string* error = nullptr);
    /// Lines reach stderr unless this is false (tests keep their output quiet).
    static void SetEchoToStderr(bool echo);
    /// The current call stack as text, one frame a line: the demangled function (or "??") and
    /// the module with the offset inside it. Development builds name every function the debug
    /// sections know (libbacktrace); a static build names what its modules export (a shipped,
    /// stripped program: nothing, module and offset only).
    static std::string StackTrace();
    /// Outside text (file contents, script words, keys) as a message may quote it: control bytes
    /// and invalid UTF-8 as "\xNN", and at most `maxBytes` of it, cut at a character with "…"
    /// appended, so one huge value cannot flood the log.
    static std::string Excerpt(std::string_view text, std::size_t maxBytes = kExcerptBytes);
    static constexpr std::size_t kExcerptBytes = 80;

    static const char* LevelName(LogLevel level);
};

/// Records every line while it lives; tests compare messages exactly.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(LogLevel level) const;
    /// Number of lines whose message starts with the prefix.
    int Count(std::string_view prefix) const;
    bool Contains(std::string_view prefix) const { return Count(prefix) > 0; }
    void Clear();

private:
    int id_;
};

}  // namespace Engine
