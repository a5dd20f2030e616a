#include "engine/files/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/LocalFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

struct Store {
    std::mutex mutex;
    std::string file;  // as set, or the default ("" without a usable home)
    bool fileSet = false;
    bool loaded = false;
    /// The file read and replaced: `file`, or the regular file a link there leads to.
    std::string target;
    Values values;
    /// What this process changed since the file was last read or written: a key's new value,
    /// or nullopt for a deleted key. A save applies these to what is on disk then.
    std::map<std::string, std::optional<std::string>, std::less<>> changes;
    bool deletedAll = false;
    /// Why Save() must leave the file alone ("" when it may replace it).
    std::string refusal;
    /// No file at all: settings last for this run (said once, at load).
    bool memoryOnly = false;
    std::function<void(const std::string&)> savedListener;
};

Store& TheStore() {
    static Store* s = new Store;  // outlives static destructors that may still save
    return *s;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// $XDG_DATA_HOME/brevmoor/preferences.json, else $HOME/.local/share/brevmoor/preferences.json;
// "" with the reason when neither names an existing folder by an absolute path.
std::string DefaultFile(std::string* why = nullptr) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::string();
    };
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        if (!IsFolder(xdg))
            return fail(std::string("the data folder XDG_DATA_HOME=") + xdg + " does not exist");
        return std::string(xdg) + "/brevmoor/preferences.json";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) return fail("HOME is not set");
    if (!fs::path(home).is_absolute()) return fail(std::string("HOME=") + home + " is not an absolute path");
    if (!IsFolder(home)) return fail(std::string("the home folder ") + home + " does not exist");
    return std::string(home) + "/.local/share/brevmoor/preferences.json";
}

// The file a path leads to: the path itself, or, through symbolic links, the file they name,
// which must then sit in a folder this user owns. "" with the reason when the path is refused.
std::string ResolveTarget(const std::string& file, std::string& why) {
    std::string p = file;
    bool linked = false;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) break;  // made by the first save
            why = p + ": " + std::strerror(errno);
            return "";
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (hop == 8) {
            why = "it leads through more than 8 symbolic links";
            return "";
        }
        char buffer[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) {
            why = p + ": " + std::strerror(errno);
            return "";
        }
        fs::path next(std::string(buffer, static_cast<size_t>(n)));
        p = (next.is_absolute() ? next : fs::path(p).parent_path() / next).lexically_normal().string();
        linked = true;
    }
    if (linked) {
        std::string folder = fs::path(p).parent_path().string();
        struct stat st {};
        if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = "it is a symbolic link to " + p + ", in a folder that does not exist";
            return "";
        }
        if (st.st_uid != LocalFile::OwnUserId()) {
            why = "it is a symbolic link to " + p + ", in a folder that is not yours";
            return "";
        }
    }
    return p;
}

// Holds the lock of the folder the preferences file is in, which every save and every clean-up
// of a game process takes: while it is held, no other process is between writing its
// temporary file and renaming it. Given up after a while rather than hanging the game.
#if defined(__EMSCRIPTEN__)
// Under Emscripten there is none to take: a page is the one process on its file system (and
// Emscripten's flock does nothing), so the lock is held at once.
class FolderLock {
public:
    explicit FolderLock(const std::string&) {}
    bool held() const { return true; }
};
#else
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        held_ = true;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
#endif

std::string FolderOf(const std::string& file) {
    fs::path p(file);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// "<file>.tmp-XXXXXX", the name of a save's temporary file.
bool IsTemporaryOf(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + ".tmp-";
    return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

// Temporary files that a save killed before its rename left behind. Only while holding the
// folder's lock: then none of them belongs to a save in progress.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    FolderLock lock(folder);
    if (!lock.held()) return;
    const std::string fileName = fs::path(target).filename().string();
    std::error_code ec;
    int removed = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!IsTemporaryOf(it->path().filename().string(), fileName)) continue;
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0)
        Log::Info(fmt::format("[Preferences] removed {} temporary file(s) an interrupted save left beside {}",
                              removed, target));
}

void MoveAside(const std::string& file, const std::string& why) {
    std::string bad = file + ".bad";
    std::error_code ec;
    fs::rename(file, bad, ec);
    if (ec)
        Log::Warning(
            fmt::format("[Preferences] {} is damaged ({}) and could not be moved aside ({}); using defaults",
                        file, why, ec.message()));
    else
        Log::Warning(
            fmt::format("[Preferences] {} is damaged ({}); kept as {}, using defaults", file, why, bad));
}

// A file nobody may write (no write bit, or not writable by this process) is the player's
// choice: it is read but never replaced.
bool IsReadOnly(const std::string& file, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Why the file that is there now must not be replaced, or "".
std::string RefusalForExisting(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "";
    if (!S_ISREG(st.st_mode))
        return std::string("it is ") + LocalFile::KindName(st.st_mode) + ", not a regular file";
    if (IsReadOnly(file, st)) return "the file is read-only";
    return "";
}

// The store a file's text holds, or the reason it is damaged.
std::optional<Values> ParseValues(const std::string& text, std::string& why) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return why = "not valid JSON", std::nullopt;
    if (!doc.is_object()) return why = "not a JSON object", std::nullopt;
    Values values;
    for (auto& [k, v] : doc.items()) {
        if (!v.is_string())
            return why = "the value of \"" + Log::Excerpt(k) + "\" is not a string", std::nullopt;
        values[k] = v.get<std::string>();
    }
    return values;
}

// Caller holds the mutex.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    s.changes.clear();
    s.deletedAll = false;
    s.refusal.clear();
    s.target.clear();
    s.memoryOnly = false;
    if (!s.fileSet) {
        std::string why;
        s.file = DefaultFile(&why);
        if (s.file.empty()) {
            s.memoryOnly = true;
            Log::Warning(fmt::format(
                "[Preferences] no folder to keep settings in ({}); settings last until the game ends", why));
            return;
        }
    }
    std::string why;
    s.target = ResolveTarget(s.file, why);
    if (s.target.empty()) {
        s.refusal = why;
        Log::Warning(fmt::format(
            "[Preferences] cannot use {}: {}; using defaults, and the file is left alone", s.file, why));
        return;
    }
    if (IsFolder(FolderOf(s.target))) RemoveStaleTemporaries(s.target);
    auto read = LocalFile::Read(s.target, Preferences::kMaxFileBytes, true);
    if (!read.text) {
        if (read.problem == LocalFile::Problem::Missing) return;  // made by the first save
        s.refusal = read.error;
        Log::Warning(
            fmt::format("[Preferences] cannot read {}: {}; using defaults, and the file is left alone",
                        s.target, read.error));
        return;
    }
    struct stat st {};
    bool readOnly = ::stat(s.target.c_str(), &st) == 0 && IsReadOnly(s.target, st);
    auto values = ParseValues(*read.text, why);
    if (!values) {
        if (!readOnly) return MoveAside(s.target, why);
        s.refusal = "the file is read-only";
        Log::Warning(fmt::format(
            "[Preferences] {} is damaged ({}) and read-only; using defaults, and the file is left alone",
            s.target, why));
        return;
    }
    s.values = std::move(*values);
    if (readOnly) {
        s.refusal = "the file is read-only";
        Log::Warning(
            fmt::format("[Preferences] {} is read-only; changes last until the game ends", s.target));
    }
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

// What the file holds now with this process's changes on top: another process sharing the file
// may have saved since it was read. A file that is gone or damaged now gives way to what this
// process holds.
Values Merged(const Store& s) {
    Values merged = s.values;
    auto read = LocalFile::Read(s.target, Preferences::kMaxFileBytes, true);
    std::string why;
    if (read.text)
        if (auto onDisk = ParseValues(*read.text, why)) merged = std::move(*onDisk);
    if (s.deletedAll) merged.clear();
    for (auto& [key, value] : s.changes) {
        if (value)
            merged[key] = *value;
        else if (auto it = merged.find(key); it != merged.end())
            merged.erase(it);
    }
    return merged;
}

// Writes the values to a temporary file of its own beside the target, flushes it and renames it
// over the target. Caller holds the mutex and the folder's lock.
bool Replace(const Store& s, const Values& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values)
        doc[k] = v;
    // Invalid UTF-8 in a value is replaced rather than making the whole save fail.
    std::string data = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto fail = [&](const std::string& what) {
        Log::Error(fmt::format("[Preferences] cannot save {}: {}: {}", s.target, what, std::strerror(errno)));
        return false;
    };
    std::string tmp = s.target + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail("create a temporary file beside it");
    struct stat old {};
    ::fchmod(fd, ::stat(s.target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    auto abandon = [&](const std::string& what) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(what);
    };
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return abandon("write " + tmp);
    }
    if (::close(fd) != 0) return abandon("close " + tmp);
    if (::rename(tmp.c_str(), s.target.c_str()) != 0) return abandon("rename");
    // The rename itself is durable only once the folder is flushed.
    int dfd = ::open(FolderOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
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
    s.changes[std::string(key)] = std::string(value);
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
    s.changes[std::string(key)] = std::nullopt;
}

void Preferences::DeleteAll() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.clear();
    s.changes.clear();
    s.deletedAll = true;
}

bool Preferences::Save() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (s.memoryOnly) return false;  // said once, when the store was loaded
    // The file may have changed since it was read: look again right before replacing it.
    std::string refusal = s.refusal.empty() ? RefusalForExisting(s.target) : s.refusal;
    if (!refusal.empty()) {
        Log::Error(fmt::format("[Preferences] cannot save {}: {}; it is left as it is", s.file, refusal));
        return false;
    }
    std::error_code ec;
    const std::string folder = FolderOf(s.target);
    // A file named by --prefs gets its folders. The default file's folder is below a home or a
    // data folder that was there when the store was read (never a tree made from nothing).
    if (!IsFolder(folder)) fs::create_directories(folder, ec);
    FolderLock folderLock(folder);
    Values merged = Merged(s);
    if (!Replace(s, merged)) return false;
    s.values = std::move(merged);
    s.changes.clear();
    s.deletedAll = false;
    if (s.savedListener) s.savedListener(s.target);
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
