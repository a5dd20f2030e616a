#include "engine/files/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// Node's user, where the program runs under Node; 0 in a page.
// clang-format off
EM_JS(unsigned, brevmoor_node_euid, (), {
    return typeof process == "object" && process.geteuid ? process.geteuid() : 0;
});
// clang-format on
#endif

namespace Engine {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() { return std::exchange(fd, -1); }
};

std::string Reason(int error) {
    return std::strerror(error);
}

std::string TooLarge(unsigned long long size, std::size_t limit) {
    return fmt::format("the file is {} bytes, more than the limit of {}", size, limit);
}

}  // namespace

const char* LocalFile::KindName(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return "a regular file";
        case S_IFDIR:
            return "a directory";
        case S_IFIFO:
            return "a FIFO";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFSOCK:
            return "a socket";
        case S_IFLNK:
            return "a symbolic link";
    }
    return "not a file";
}

LocalFile::ReadResult LocalFile::Read(const std::string& path, std::size_t maxBytes, bool regularOnly) {
    ReadResult result;
    auto fail = [&](Problem p, std::string why) {
        result.problem = p;
        result.error = std::move(why);
        return result;
    };
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0);
    Fd fd(::open(path.c_str(), flags));
    if (fd.fd < 0) return fail(errno == ENOENT ? Problem::Missing : Problem::Unreadable, Reason(errno));
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return fail(Problem::Unreadable, Reason(errno));
    bool regular = S_ISREG(st.st_mode);
    if ((regularOnly && !regular) || S_ISDIR(st.st_mode))
        return fail(Problem::NotRegular, std::string("not a regular file (") + KindName(st.st_mode) + ")");
    if (regular && static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail(Problem::TooLarge, TooLarge(static_cast<unsigned long long>(st.st_size), maxBytes));
    std::string text;
    // The file's size up front: a string that grows copies a big scene over and over.
    if (regular) text.reserve(static_cast<std::size_t>(st.st_size));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(fd.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Problem::Unreadable, Reason(errno));
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > maxBytes)  // a file that grew, or an endless device
            return fail(Problem::TooLarge, fmt::format("more than the limit of {} bytes", maxBytes));
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    result.text = std::move(text);
    return result;
}

bool LocalFile::ReplaceBelow(const std::string& baseDir, const std::string& relative,
                             const std::function<bool(int fd)>& write, std::string& error) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) {
        error = "the path must be relative to the folder";
        return false;
    }
    std::vector<std::string> parts;
    for (std::size_t i = 0; i <= relative.size();) {
        std::size_t end = relative.find('/', i);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(i, end - i);
        if (part == "..") {
            error = "the path may not climb out of the folder with '..'";
            return false;
        }
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        i = end + 1;
    }
    if (parts.empty()) {
        error = "the path names no file";
        return false;
    }
    Fd dir(::open(baseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        error = baseDir + ": " + Reason(errno);
        return false;
    }
    // What a part is when opening it failed: a link or another kind of file gets a plain answer.
    auto explain = [&](int at, const std::string& part, int err) {
        struct stat st {};
        if (::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
            !S_ISREG(st.st_mode))
            return "'" + part + "' is " + KindName(st.st_mode) + ", not followed";
        return "'" + part + "': " + Reason(err);
    };
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        int next = ::openat(dir.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            error = explain(dir.fd, parts[i], errno);
            return false;
        }
        ::close(dir.release());
        dir.fd = next;
    }
    const std::string& name = parts.back();
    struct stat st {};
    if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "'" + name + "': " + Reason(EISDIR) : explain(dir.fd, name, EEXIST);
        return false;
    }
    // A new file beside the old one, renamed over it once whole: a failed write leaves the old
    // file (or nothing), and a hard link to the old file keeps the old content.
    static std::atomic<unsigned> counter{0};
    std::string tmp;
    Fd file(-1);
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        tmp = fmt::format(".{}.tmp-{}-{}", name, ::getpid(), counter++);
        file.fd = ::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) {
        error = "'" + name + "': cannot create a file beside it: " + Reason(errno);
        return false;
    }
    bool written = write(file.fd);
    int writeError = errno;
    bool closed = ::close(file.release()) == 0;
    if (!written || !closed) {
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        error = "'" + name + "': cannot write the file: " + Reason(written ? errno : writeError);
        return false;
    }
    if (::renameat(dir.fd, tmp.c_str(), dir.fd, name.c_str()) != 0) {
        int renameError = errno;
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        error = "'" + name + "': " + Reason(renameError);
        return false;
    }
    return true;
}

#if defined(__EMSCRIPTEN__)
unsigned LocalFile::OwnUserId() {
    return brevmoor_node_euid();
}
#else
unsigned LocalFile::OwnUserId() {
    return ::geteuid();
}
#endif

}  // namespace Engine
