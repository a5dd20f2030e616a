#include "engine/core/async/MainThreadQueue.h"

#include "engine/core/World.h"

namespace Engine {

std::shared_ptr<MainThreadQueue> MainThreadQueue::Current() {
    World* w = World::Current();
    return w ? w->mainThreadQueue() : nullptr;
}

void MainThreadQueue::PostTo(const std::weak_ptr<MainThreadQueue>& home, std::function<void()> work) {
    if (auto q = home.lock()) q->Post(std::move(work));
}

void MainThreadQueue::Post(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    if (closed_) {
        lock.unlock();
        work = nullptr;  // captured state goes outside the lock
        return;
    }
    work_.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(work_);
    }
    for (auto& w : batch)
        w();
    return static_cast<int>(batch.size());
}

void MainThreadQueue::Close() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(work_);
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

}  // namespace Engine
