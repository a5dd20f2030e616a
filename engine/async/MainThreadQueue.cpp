#include "engine/async/MainThreadQueue.h"

namespace Engine {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};
Queue& TheQueue() {
    static Queue* q = new Queue;  // worker threads may post during static destruction
    return *q;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> work) {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        auto& q = TheQueue();
        std::lock_guard lock(q.mutex);
        batch.swap(q.work);
    }
    for (auto& w : batch)
        w();
    return static_cast<int>(batch.size());
}

void MainThreadQueue::Clear() {
    std::vector<std::function<void()>> dropped;
    {
        auto& q = TheQueue();
        std::lock_guard lock(q.mutex);
        dropped.swap(q.work);
    }
}

size_t MainThreadQueue::Pending() {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.work.size();
}

}  // namespace Engine
