#include "engine/io/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/LocalFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

struct Store {
    std::mutex mutex;
    std::string file;
    bool fileSet = false;
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> values;
    /// Why Save() must leave the file alone ("" when it may replace it).
    std::string refusal;
    std::function<void(const std::string&)> savedListener;
};

Store& TheStore() {
    static Store* s = new Store;  // outlives static destructors that may still save
    return *s;
}

// A relative or empty XDG_DATA_HOME is ignored. With it unset and HOME=/home/p the result is
// /home/p/.local/share/brevmoor/preferences.json; without HOME the path starts at the current
// folder.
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

// The rename replaces an earlier ".bad" file, so only the latest damaged copy is kept. Once it
// succeeds the original name is free and the next save creates a fresh file.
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

// A file nobody may write (no write bit, or not writable by this process) is the player's
// choice: it is read but never replaced.
bool IsReadOnly(const std::string& file, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Why the file that is there now must not be replaced, or "".
std::string RefusalForExisting(const std::string& file) {
    struct stat st {};
    // A failing stat raises no objection here, which is what lets the first save create the file.
    if (::stat(file.c_str(), &st) != 0) return "";
    if (!S_ISREG(st.st_mode))
        return std::string("it is ") + LocalFile::KindName(st.st_mode) + ", not a regular file";
    if (IsReadOnly(file, st)) return "the file is read-only";
    return "";
}

// Caller holds the mutex.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    // Set before reading, so a missing, damaged or refused file is tried and warned about once,
    // not on each call.
    s.loaded = true;
    s.values.clear();
    s.refusal.clear();
    if (!s.fileSet) s.file = DefaultFile();
    auto read = LocalFile::Read(s.file, Preferences::kMaxFileBytes, true);
    if (!read.text) {
        if (read.problem == LocalFile::Problem::Missing) return;  // made by the first save
        s.refusal = read.error;
        Log::Warning("[Preferences] cannot read " + s.file + ": " + read.error +
                     "; using defaults, and the file is left alone");
        return;
    }
    struct stat st {};
    // Found out before parsing because damaged() depends on it: a read-only file must stay where
    // it is instead of being moved aside.
    bool readOnly = ::stat(s.file.c_str(), &st) == 0 && IsReadOnly(s.file, st);
    auto damaged = [&](const std::string& why) {
        if (!readOnly) return MoveAside(s.file, why);
        s.refusal = "the file is read-only";
        Log::Warning("[Preferences] " + s.file + " is damaged (" + why +
                     ") and read-only; using defaults, and the file is left alone");
    };
    // With exceptions turned off, bad JSON yields a discarded value, which is tested next.
    auto doc = nlohmann::json::parse(*read.text, nullptr, false);
    if (doc.is_discarded()) return damaged("not valid JSON");
    if (!doc.is_object()) return damaged("not a JSON object");
    // Filled separately and moved into the store only when each value has proved to be a string,
    // so a damaged file never leaves half of its keys behind.
    std::map<std::string, std::string, std::less<>> values;
    for (auto& [k, v] : doc.items()) {
        if (!v.is_string()) return damaged("the value of \"" + Log::Excerpt(k) + "\" is not a string");
        values[k] = v.get<std::string>();
    }
    s.values = std::move(values);
    if (readOnly) {
        s.refusal = "the file is read-only";
        Log::Warning("[Preferences] " + s.file + " is read-only; changes last until the game ends");
    }
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from done, and a call
    // interrupted by a signal is repeated.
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
    // The file may have changed since it was read: look again right before replacing it.
    std::string refusal = s.refusal.empty() ? RefusalForExisting(s.file) : s.refusal;
    if (!refusal.empty()) {
        Log::Error("[Preferences] cannot save " + s.file + ": " + refusal + "; it is left as it is");
        return false;
    }
    fs::path file(s.file);
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // A name of its own: another process saving the same file at once writes another file.
    std::string tmp = s.file + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail("create a temporary file beside it");
    struct stat old {};
    ::fchmod(fd, ::stat(s.file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("write " + tmp);
    }
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("close " + tmp);
    }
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
    if (s.savedListener) s.savedListener(s.file);
    return true;
}

void Preferences::SetSavedListener(std::function<void(const std::string& file)> listener) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.savedListener = std::move(listener);
}

void Preferences::SetFile(std::string path) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.file = std::move(path);
    s.fileSet = true;
    // The old values are dropped by the next EnsureLoaded, unsaved changes included.
    s.loaded = false;
}

std::string Preferences::File() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    // Answers without loading anything, so asking for the path never reads or moves the file.
    return s.fileSet ? s.file : DefaultFile();
}

void Preferences::Reload() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

}  // namespace Engine
