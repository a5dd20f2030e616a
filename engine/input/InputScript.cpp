#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/files/LocalFile.h"

namespace Engine {

namespace {
// A word of the script as an error may quote it.
std::string Quoted(std::string_view word) {
    return "'" + Log::Excerpt(word) + "'";
}

std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
            ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool ToDouble(std::string_view s, double& out) {
    return ParseNumber(s, out) && std::isfinite(out);
}

bool ToFloat(std::string_view s, float& out) {
    double d;
    if (!ToDouble(s, d) || std::abs(d) > 1e9) return false;
    out = static_cast<float>(d);
    return true;
}

bool ToInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

CallArg ToArg(std::string_view s) {
    if (s == "true") return true;
    if (s == "false") return false;
    long long i;
    if (auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        ec == std::errc() && p == s.data() + s.size())
        return i;
    double d;
    if (ToDouble(s, d)) return d;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// Screenshots go below the working folder: a script may not name a file anywhere else.
bool SafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\' || p.find('\0') != std::string_view::npos)
        return false;
    size_t i = 0;
    while (i <= p.size()) {
        size_t end = p.find_first_of("/\\", i);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(i, end - i) == "..") return false;
        i = end + 1;
    }
    return true;
}
}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string file) {
    InputScript script;
    script.file = file;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Split(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& what) {
            script.errors.push_back(fmt::format("{}:{}: {}", file, lineNo, what));
        };
        InputEvent e;
        e.line = lineNo;
        if (!ToDouble(w[0], e.time) || e.time < 0) {
            fail("expected a game time in seconds, got " + Quoted(w[0]));
            continue;
        }
        if (w.size() < 2) {
            fail("missing event after the time");
            continue;
        }
        std::string_view verb = w[1];
        size_t n = w.size();
        if (verb == "key") {
            if (n != 4 || (w[3] != "down" && w[3] != "up")) {
                fail("expected 'key <name> down|up'");
                continue;
            }
            e.kind = InputEventKind::Key;
            e.key = w[2];
            e.down = w[3] == "down";
        } else if (verb == "touch") {
            if (n != 6 || !ToInt(w[2], e.pointerId) || !ToFloat(w[4], e.x) || !ToFloat(w[5], e.y) ||
                (w[3] != "down" && w[3] != "move" && w[3] != "up")) {
                fail("expected 'touch <id> down|move|up <x> <y>'");
                continue;
            }
            e.kind = InputEventKind::Touch;
            e.phase = w[3] == "down" ? TouchPhase::Down : w[3] == "move" ? TouchPhase::Move : TouchPhase::Up;
        } else if (verb == "mouse") {
            if (n != 5 || w[2] != "move" || !ToFloat(w[3], e.x) || !ToFloat(w[4], e.y)) {
                fail("expected 'mouse move <dx> <dy>'");
                continue;
            }
            e.kind = InputEventKind::MouseMove;
        } else if (verb == "click") {
            if (n != 4 || !ToFloat(w[2], e.x) || !ToFloat(w[3], e.y)) {
                fail("expected 'click <x> <y>'");
                continue;
            }
            e.kind = InputEventKind::Click;
        } else if (verb == "screenshot") {
            if (n != 3) {
                fail("expected 'screenshot <file.png>'");
                continue;
            }
            if (!SafeRelativePath(w[2])) {
                fail("screenshot path must be relative and stay below the working folder: " + Quoted(w[2]));
                continue;
            }
            e.kind = InputEventKind::Screenshot;
            e.path = w[2];
        } else if (verb == "quit") {
            if (n != 2) {
                fail("'quit' takes nothing after it");
                continue;
            }
            e.kind = InputEventKind::Quit;
        } else if (verb == "call") {
            if (n < 4) {
                fail("expected 'call <Type> <Method> [argument]'");
                continue;
            }
            e.kind = InputEventKind::Call;
            e.type = w[2];
            e.method = w[3];
            if (n > 4) {
                // The argument is the rest of the line, so strings may hold spaces.
                const char* from = w[4].data();
                const char* to = w.back().data() + w.back().size();
                e.arg = ToArg(std::string_view(from, static_cast<size_t>(to - from)));
            }
        } else if (verb == "dump") {
            if (n != 3) {
                fail("expected 'dump <id or /path>'");
                continue;
            }
            e.kind = InputEventKind::Dump;
            e.target = w[2];
        } else {
            fail("unknown event " + Quoted(verb));
            continue;
        }
        script.events.push_back(std::move(e));
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return script;
}

InputScript InputScript::Load(const std::string& path) {
    auto read = LocalFile::Read(path, kMaxFileBytes, false);
    if (!read.text) {
        InputScript s;
        s.file = path;
        s.errors.push_back(path + ": cannot read the input script: " + read.error);
        return s;
    }
    return Parse(*read.text, path);
}

}  // namespace Engine
