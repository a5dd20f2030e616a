#include "engine/core/Log.h"

#include <execinfo.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/Time.h"

namespace Engine {
namespace {

struct LogState {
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

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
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
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", Time::time());
    std::string line = std::string(stamp) + " " + LevelName(level) + " " + std::string(message) + "\n";
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fputs(line.c_str(), stderr);
    if (s.file) {
        std::fputs(line.c_str(), s.file);
        std::fflush(s.file);
    }
    for (auto& [id, lines] : s.captures)
        lines.push_back({level, std::string(message)});
}

bool Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::SetEchoToStderr(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::string Log::StackTrace() {
    void* frames[64];
    int n = backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    std::string out;
    for (int i = 1; i < n && symbols; ++i) {
        out += symbols.get()[i];
        out += '\n';
    }
    return out;
}

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    id_ = s.nextCaptureId++;
    s.captures[id_];
}

LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(id_);
}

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
    for (auto& l : Lines())
        if (std::string_view(l.message).starts_with(prefix)) ++n;
    return n;
}

void LogCapture::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures[id_].clear();
}

}  // namespace Engine
