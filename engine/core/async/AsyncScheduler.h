#pragma once
// The World's side of async tasks: the registry of suspended task frames, next-frame waits and
// game-time timers. Frames still suspended when the World goes are destroyed with it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/async/Coroutine.h"

namespace Engine {

class AsyncScheduler {
public:
    struct Timer {
        uint64_t frame = 0;
        double deadline = 0.0;
        long long startFrame = 0;
        bool finished = false;
        bool canceled = false;
    };

    AsyncScheduler() = default;
    ~AsyncScheduler();
    /// Destroys every suspended frame; the World calls it while it is still whole.
    void Shutdown();

    uint64_t Register(std::coroutine_handle<> h);
    void Unregister(uint64_t id);
    /// Main thread: resumes the frame if it still exists.
    void Resume(uint64_t id);

    void AddNextFrame(uint64_t id, long long frame);
    std::shared_ptr<Timer> AddTimer(uint64_t id, double deadline, long long frame);
    /// Ends a timer early as cancelled and resumes its frame now.
    void CancelTimer(const std::shared_ptr<Timer>& timer);
    /// Step 5: resumes next-frame waits from earlier frames and timers that are due.
    void Update(long long frame, double time);
    size_t LiveFrames() const;

private:
    mutable std::mutex mutex_;  // guards frames_ only: task frames may start on other threads
    std::map<uint64_t, std::coroutine_handle<>> frames_;
    std::vector<std::pair<uint64_t, long long>> nextFrame_;
    std::vector<std::shared_ptr<Timer>> timers_;
};

}  // namespace Engine
