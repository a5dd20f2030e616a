#include "engine/files/FileRequest.h"

#include <condition_variable>
#include <mutex>

#include "engine/core/Threads.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/BackgroundWorker.h"

namespace Engine {

struct FileRequest::State {
    std::string path;
    std::mutex mutex;
    std::condition_variable finished;
    bool workerDone = false;  // guarded by mutex
    bool published = false;   // main thread only
    FileError error = FileError::None;
    std::string message;
    std::string bytes;

    void Publish() {
        std::lock_guard lock(mutex);
        if (workerDone) published = true;
    }
};

namespace {
const std::string kEmpty;

}  // namespace

const char* FileErrorName(FileError e) {
    switch (e) {
        case FileError::None:
            return "none";
        case FileError::NotFound:
            return "not found";
        case FileError::Unreadable:
            return "unreadable";
        case FileError::OutsideAssets:
            return "outside the asset folder";
        case FileError::TooLarge:
            return "too large";
    }
    return "unknown";
}

FileRequest FileRequest::Read(std::string relativePath, std::size_t maxBytes) {
    FileRequest r;
    r.state_ = std::make_shared<State>();
    r.state_->path = relativePath;
    // The worker keeps the state alive; the main-thread side only holds a weak link through the queue.
    std::weak_ptr<MainThreadQueue> home = MainThreadQueue::Current();
    BackgroundWorker::Post([state = r.state_, home, maxBytes] {
        FileError error = FileError::None;
        std::string message, bytes;
        auto read = AssetFolder::Read(state->path, maxBytes);
        using Problem = LocalFile::Problem;
        if (read.text) {
            bytes = std::move(*read.text);
        } else {
            error = read.problem == Problem::Refused    ? FileError::OutsideAssets
                    : read.problem == Problem::Missing  ? FileError::NotFound
                    : read.problem == Problem::TooLarge ? FileError::TooLarge
                                                        : FileError::Unreadable;
            message = state->path + ": " +
                      (read.problem == Problem::Missing && read.error.empty() ? std::string("not found")
                                                                              : read.error);
        }
        {
            std::lock_guard lock(state->mutex);
            state->error = error;
            state->message = std::move(message);
            state->bytes = std::move(bytes);
            state->workerDone = true;
        }
        state->finished.notify_all();
        std::weak_ptr<State> weak = state;
        if (auto queue = home.lock())
            queue->Post([weak] {
                if (auto s = weak.lock()) s->Publish();
            });
    });
    return r;
}

bool FileRequest::isDone() const {
    return state_ && state_->published;
}

FileError FileRequest::error() const {
    return isDone() ? state_->error : FileError::None;
}

const std::string& FileRequest::errorMessage() const {
    return isDone() ? state_->message : kEmpty;
}

const std::string& FileRequest::text() const {
    return isDone() ? state_->bytes : kEmpty;
}

const std::string& FileRequest::path() const {
    return state_ ? state_->path : kEmpty;
}

void FileRequest::Wait() {
    if (!state_) return;
    if constexpr (!kHasThreads) BackgroundWorker::WaitUntilIdle();  // the read runs here
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->workerDone; });
    state_->published = true;
}

}  // namespace Engine
