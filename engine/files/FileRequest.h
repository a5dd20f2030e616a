#pragma once
// An asynchronous read of a file in the asset folder. The file is read on a worker thread; the
// result becomes visible on the main thread when the frame drains its main-thread queue (once per
// frame), so `isDone()` never changes in the middle of a hook. Dropping every copy of a pending
// request is safe: the worker finishes and its result is thrown away.
#include <cstddef>
#include <memory>
#include <string>

namespace Engine {

enum class FileError { None, NotFound, Unreadable, OutsideAssets, TooLarge };

class FileRequest {
public:
    FileRequest() = default;
    /// Starts reading `relativePath` (inside the asset folder) at once; a file larger than
    /// `maxBytes` (FileLimits.h) is refused before it is read.
    static FileRequest Read(std::string relativePath, std::size_t maxBytes);

    bool valid() const { return state_ != nullptr; }
    bool isDone() const;
    bool succeeded() const { return isDone() && error() == FileError::None; }
    FileError error() const;
    /// "" on success; otherwise names the file and what went wrong.
    const std::string& errorMessage() const;
    /// The file's bytes (text files are returned as they are, UTF-8).
    const std::string& text() const;
    const std::string& path() const;

    /// Blocks until the worker is finished and publishes the result now (tools and tests only).
    void Wait();

private:
    struct State;
    std::shared_ptr<State> state_;
};

const char* FileErrorName(FileError e);

}  // namespace Engine
