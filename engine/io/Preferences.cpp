#include "engine/io/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

struct Store {
    std::mutex mutex;
    std::string file;
    bool fileSet = false;
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> values;
};

Store& TheStore() {
    static Store* s = new Store;  // outlives static destructors that may still save
    return *s;
}

std::string DefaultFile() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/brevmoor/preferences.json";
}

void MoveAside(const std::string& file, const std::string& why) {
    std::string bad = file + ".bad";
    std::error_code ec;
    fs::rename(file, bad, ec);
    if (ec)
        Log::Warning("[Preferences] " + file + " is damaged (" + why + ") and could not be moved aside (" +
                     ec.message() + "); using defaults");
    else
        Log::Warning("[Preferences] " + file + " is damaged (" + why + "); kept as " + bad +
                     ", using defaults");
}

// Caller holds the mutex.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    if (!s.fileSet) s.file = DefaultFile();
    std::error_code ec;
    if (!fs::exists(s.file, ec)) return;
    std::ifstream in(s.file, std::ios::binary);
    if (!in) {
        Log::Warning("[Preferences] cannot read " + s.file + ": " + std::strerror(errno) +
                     "; using defaults");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) return MoveAside(s.file, "not valid JSON");
    if (!doc.is_object()) return MoveAside(s.file, "not a JSON object");
    std::map<std::string, std::string, std::less<>> values;
    for (auto& [k, v] : doc.items()) {
        if (!v.is_string()) return MoveAside(s.file, "the value of \"" + k + "\" is not a string");
        values[k] = v.get<std::string>();
    }
    s.values = std::move(values);
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string(defaultValue) : it->second;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values[std::string(key)] = std::string(value);
}

bool Preferences::HasKey(std::string_view key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.values.find(key) != s.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
}

void Preferences::DeleteAll() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.clear();
}

bool Preferences::Save() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : s.values)
        doc[k] = v;
    // Invalid UTF-8 in a value is replaced rather than making the whole save fail.
    std::string data = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    auto fail = [&](const std::string& what) {
        Log::Error("[Preferences] cannot save " + s.file + ": " + what + ": " + std::strerror(errno));
        return false;
    };
    fs::path file(s.file);
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string tmp = s.file + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open " + tmp);
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("write " + tmp);
    }
    if (::close(fd) != 0) return fail("close " + tmp);
    if (::rename(tmp.c_str(), s.file.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename itself is durable only once the folder is flushed.
    std::string dir = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void Preferences::SetFile(std::string path) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.file = std::move(path);
    s.fileSet = true;
    s.loaded = false;
}

std::string Preferences::File() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.fileSet ? s.file : DefaultFile();
}

void Preferences::Reload() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

}  // namespace Engine
