#pragma once
// Files named from outside the asset folder: the preferences file, input scripts and the files
// given to `brevmoor validate` are read here with a size limit, and screenshots are written here
// below a folder. A path may name anything (a directory, a FIFO, a device, a link): reads never
// take more than their limit, a regular-only read never blocks, and a created file never lands
// outside its folder.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

class LocalFile {
public:
    /// Refused: the path itself is not allowed (an asset path leading out of its folder).
    enum class Problem { None, Missing, NotRegular, TooLarge, Unreadable, Refused };

    struct ReadResult {
        std::optional<std::string> text;
        Problem problem = Problem::None;
        /// Why there is no text ("No such file or directory", "not a regular file (a FIFO)",
        /// "the file is 3000000 bytes, more than the limit of 1048576").
        std::string error;
    };

    /// Reads a whole file of at most `maxBytes`. With `regularOnly`, anything but a regular
    /// file (or a link to one) is refused without blocking: the file is opened non-blocking and
    /// looked at with fstat before a byte is read. Without it, pipes and devices are read too
    /// (a script piped in), blocking as a read of them does, but never past the limit.
    static ReadResult Read(const std::string& path, std::size_t maxBytes, bool regularOnly);

    /// Writes the file `relative` below the folder `baseDir` whole, or not at all: `write` fills a
    /// new file beside it (return false, with errno set, when it fails), which is then renamed
    /// over it. A failed write (a full disk) leaves what was there, and the new file never
    /// writes through another name of the old one (a hard link). The path must be relative,
    /// without "..", and no part of it may be a symbolic link: every folder is opened with
    /// O_NOFOLLOW from `baseDir` down, so a link planted in the folder cannot lead the write
    /// elsewhere. An existing entry that is not a regular file is refused. False with the
    /// reason in `error`.
    static bool ReplaceBelow(const std::string& baseDir, const std::string& relative,
                             const std::function<bool(int fd)>& write, std::string& error);

    /// "a directory", "a FIFO", "a character device"... for a st_mode.
    static const char* KindName(unsigned mode);

    /// The user this process runs as, whom the files it makes belong to: geteuid(), which under
    /// Emscripten is always 0. Under Node (the web build's tests and headless runs, on this
    /// machine's files) it is Node's own; in a page every file is the page's, owned by 0.
    static unsigned OwnUserId();
};

}  // namespace Engine
