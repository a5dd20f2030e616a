#include "engine/core/Log.h"

#include <cxxabi.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <dlfcn.h>
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/Time.h"

#ifdef BREVMOOR_BACKTRACE
#include <backtrace.h>
#endif

namespace Engine {
namespace {

struct LogState {
    // Guards the fields below. It is not recursive, so code holding it must not log.
    std::mutex mutex;
    FILE* file = nullptr;
    bool echo = true;
    int nextCaptureId = 1;
    std::map<int, std::vector<LogLine>> captures;
};

LogState& State() {
    static LogState* state = new LogState;  // outlives static destructors that may still log
    return *state;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 (overlong forms, surrogates and code
// points past U+10FFFF are not well-formed).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char c = byte(0);
    if (c < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes and cannot lead; 0xC0 and 0xC1 could start nothing but
    // overlong forms, and 0xF5 upwards would pass U+10FFFF.
    std::size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4 ? 4
                                               : 0;
    // Checked before the later bytes are read, so a sequence cut off by the end of the text, such
    // as E2 82, gives 0 instead of reading past it.
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    unsigned char c1 = byte(1);
    // The second byte decides these cases: E0 80 is overlong, ED A0 starts a surrogate, F0 80 is
    // overlong and F4 90 would be U+110000.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
        return 0;
    return len;
}

void AppendHex(std::string& out, unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

// Copies `text` with every byte outside a well-formed sequence (and, with `controls`, every
// control byte) escaped; stops before `maxBytes` of input, at a character boundary. Returns the
// input bytes consumed.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool controls, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = SequenceLength(text, i);
        auto c = static_cast<unsigned char>(text[i]);
        bool escape = len == 0 || (controls && (c < 0x20 || c == 0x7F));
        // A bad byte is consumed alone, so a valid character right after it is still recognised.
        std::size_t take = escape ? 1 : len;
        // The limit counts input, not output, where an escaped byte takes four characters. With a
        // limit of 4, "abc" followed by a three-byte character stops at 3.
        if (i + take > maxBytes) break;
        if (escape)
            AppendHex(out, c);
        else
            out.append(text, i, len);
        i += take;
    }
    return i;
}

bool IsCleanUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = SequenceLength(text, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

#if !defined(__EMSCRIPTEN__)
std::string BaseName(const char* path) {
    std::string_view p = path ? path : "??";
    auto slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}
#endif

}  // namespace

std::string Log::Excerpt(std::string_view text, std::size_t maxBytes) {
    std::string out;
    // The ellipsis is added when input was left over, and comes on top of maxBytes.
    if (AppendEscaped(out, text, true, maxBytes) < text.size()) out += "\u2026";
    return out;
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached when the value is none of the enumerators, which a cast can produce.
    return "info";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    std::string text;
    if (IsCleanUtf8(message))
        text = message;
    else
        AppendEscaped(text, message, false, message.size());
    std::string line = fmt::format("{:.3f} {} {}\n", Time::time(), LevelName(level), text);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fputs(line.c_str(), stderr);
    if (s.file) {
        std::fputs(line.c_str(), s.file);
        std::fflush(s.file);
    }
    for (auto& [id, lines] : s.captures)
        lines.push_back({level, text});
}

bool Log::SetFile(const std::string& path, std::string* error) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    auto notRegular = [](const struct stat& st) {
        return std::string("not a regular file (") +
               (S_ISDIR(st.st_mode)    ? "a directory"
                : S_ISFIFO(st.st_mode) ? "a FIFO"
                : S_ISCHR(st.st_mode)  ? "a character device"
                : S_ISSOCK(st.st_mode) ? "a socket"
                                       : "a special file") +
               ")";
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(notRegular(st));
    // Non-blocking, should it turn into a FIFO meanwhile.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegular(st));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    return true;
}

void Log::SetEchoToStderr(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

#ifdef BREVMOOR_BACKTRACE
namespace {
// The name the debug sections give the function at `pc`, else the symbol table's, or ""
// (libbacktrace, made once and kept for the process: it caches what it has read of each module).
std::string DebugName(void* pc) {
    static backtrace_state* state = backtrace_create_state(
        nullptr, 1, [](void*, const char*, int) {}, nullptr);
    std::string name;
    if (!state) return name;
    const auto call = reinterpret_cast<uintptr_t>(pc) - 1;  // the call, not the return address
    backtrace_pcinfo(
        state, call,
        [](void* out, uintptr_t, const char*, int, const char* function) {
            if (function && static_cast<std::string*>(out)->empty())
                *static_cast<std::string*>(out) = function;
            return 0;
        },
        [](void*, const char*, int) {}, &name);
    if (name.empty())
        backtrace_syminfo(
            state, call,
            [](void* out, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
                if (symbol) *static_cast<std::string*>(out) = symbol;
            },
            [](void*, const char*, int) {}, &name);
    return name;
}
}  // namespace
#endif

#if defined(__EMSCRIPTEN__)
// WebAssembly has no frames to walk from inside: the JavaScript engine's stack names them.
std::string Log::StackTrace() {
    std::string out(16384, '\0');
    int n =
        emscripten_get_callstack(EM_LOG_JS_STACK | EM_LOG_NO_PATHS, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    // The trace starts at the caller: drop the frames up to this function's own.
    if (auto self = out.find("StackTrace"); self != std::string::npos) {
        auto eol = out.find('\n', self);
        out.erase(0, eol == std::string::npos ? out.size() : eol + 1);
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}
#else
std::string Log::StackTrace() {
    void* frames[64];
    int n = backtrace(frames, 64);
    // The trace starts at the caller: skip this function's frame (and, under sanitizers, the
    // frames of backtrace's interceptor before it).
    const void* self = reinterpret_cast<const void*>(&Log::StackTrace);
    int first = 1;
    for (int i = 0; i < n && i < 4; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) != 0 && info.dli_saddr == self) {
            first = i + 1;
            break;
        }
    }
    std::string out;
    for (int i = first; i < n; ++i) {
        Dl_info info{};
        std::string function = "??";
        std::string module = "??";
        unsigned long offset = 0;
        const char* symbol = nullptr;
        if (dladdr(frames[i], &info) != 0) {
            module = BaseName(info.dli_fname);
            offset = static_cast<unsigned long>(static_cast<char*>(frames[i]) -
                                                static_cast<char*>(info.dli_fbase));
            symbol = info.dli_sname;
        }
#ifdef BREVMOOR_BACKTRACE
        std::string debugName = symbol ? std::string() : DebugName(frames[i]);
        if (!debugName.empty()) symbol = debugName.c_str();
#endif
        if (symbol) {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> demangled(
                abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
            function = status == 0 && demangled ? demangled.get() : symbol;
        }
        char where[32];
        std::snprintf(where, sizeof where, "+0x%lx", offset);
        out += function + " (" + module + where + ")\n";
    }
    return out;
}
#endif

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    id_ = s.nextCaptureId++;
    // Indexing creates the empty slot, and from then on Write fills it.
    s.captures[id_];
}

LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(id_);
}

// Returns a copy made under the lock, so the filters below can loop over it while other threads go
// on logging.
std::vector<LogLine> LogCapture::Lines() const {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.captures[id_];
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        out.push_back(l.message);
    return out;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.level == level) out.push_back(l.message);
    return out;
}

int LogCapture::Count(std::string_view prefix) const {
    int n = 0;
    // An empty prefix matches every line, giving the total.
    for (auto& l : Lines())
        if (std::string_view(l.message).starts_with(prefix)) ++n;
    return n;
}

void LogCapture::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Empties the slot but keeps it in the map, so capturing goes on.
    s.captures[id_].clear();
}

}  // namespace Engine
