#pragma once
// Files named from outside the asset folder: the preferences file, input scripts and the files
// given to `brevmoor validate` are read here with a size limit, and screenshots are created here
// below a folder. A path may name anything (a directory, a FIFO, a device, a link): reads never
// take more than their limit, a regular-only read never blocks, and a created file never lands
// outside its folder.
#include <cstddef>
#include <optional>
#include <string>

namespace Engine {

class LocalFile {
public:
    enum class Problem { None, Missing, NotRegular, TooLarge, Unreadable };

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

    /// Creates or truncates `relative` below the folder `baseDir` for writing and returns its
    /// descriptor (close it), or -1 with the reason in `error`. The path must be relative, without
    /// "..", and no part of it may be a symbolic link: every folder is opened with O_NOFOLLOW
    /// from `baseDir` down, so a link planted in the folder cannot lead the write elsewhere. An
    /// existing file that is not a regular file is refused (without blocking on a FIFO).
    static int CreateBelow(const std::string& baseDir, const std::string& relative, std::string& error);

    /// "a directory", "a FIFO", "a character device"... for a st_mode.
    static const char* KindName(unsigned mode);
};

}  // namespace Engine
