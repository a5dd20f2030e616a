#pragma once
// Input scripts: one event a line, "<run time> <event>", '#' starts a comment. Run time keeps
// counting while the World is paused behind an ad; without a pause it equals game time.
//
//   0.5 key W down           2.0 touch 1 down 200 500    3.0 mouse move 10 0
//   3.5 click 960 900        4.0 screenshot out.png      9.0 quit
//   5.0 call LanguageManager ListSupportedLanguages [arg]
//   6.0 dump player          6.1 dump /Canvas/Button
//
// Parsing never throws: every bad line is an error naming the file and the line, quoting at most
// a short, escaped excerpt of what it found.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneCall.h"

namespace Engine {

enum class InputEventKind { Key, Touch, MouseMove, Click, Screenshot, Quit, Call, Dump };
enum class TouchPhase { Down, Move, Up };

struct InputEvent {
    double time = 0;
    InputEventKind kind = InputEventKind::Quit;
    int line = 0;
    std::string key;  // Key: the key's name as written ("W", "Space")
    bool down = false;
    int pointerId = 0;  // Touch
    TouchPhase phase = TouchPhase::Down;
    float x = 0, y = 0;  // Touch / Click: screen pixels (origin bottom-left); MouseMove: the delta
    std::string path;    // Screenshot: a relative file path
    std::string type;    // Call: the component class; Dump: unused
    std::string method;  // Call
    CallArg arg;         // Call: optional argument
    std::string target;  // Dump: an id or "/Root/Child" path
};

struct InputScript {
    std::string file;
    std::vector<InputEvent> events;   // in time order (lines with equal times keep file order)
    std::vector<std::string> errors;  // "<file>:<line>: <what>"

    /// A script is a few thousand lines at most; a larger file (or an endless device) is refused.
    static constexpr std::size_t kMaxFileBytes = 4 << 20;

    bool ok() const { return errors.empty(); }
    static InputScript Parse(std::string_view text, std::string file = "<input>");
    /// Reads and parses a file (pipes too); an unreadable or oversized file is one error with the reason.
    static InputScript Load(const std::string& path);
};

}  // namespace Engine
