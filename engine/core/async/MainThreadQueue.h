#pragma once
// A World's main-thread queue, the one thread-safe piece of the engine: any thread may post work;
// the World drains it on its main thread once per frame (step 6). Work posted while draining runs
// next frame. Other threads keep the queue by shared_ptr, taken on the main thread; once its
// World is gone the queue is closed and drops what is posted (nothing runs).
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
public:
    /// The current World's queue (main thread), or nullptr when there is no World.
    static std::shared_ptr<MainThreadQueue> Current();
    /// Posts to `home` when its World is still there; drops `work` otherwise.
    static void PostTo(const std::weak_ptr<MainThreadQueue>& home, std::function<void()> work);

    void Post(std::function<void()> work);
    /// Runs what was posted before the call; returns how many ran.
    int Drain();
    /// Drops pending work and everything posted later (its captured state is destroyed).
    void Close();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> work_;
    bool closed_ = false;
};

}  // namespace Engine
