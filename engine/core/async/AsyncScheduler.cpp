#include "engine/core/async/AsyncScheduler.h"

#include <atomic>

namespace Engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
// Ids are unique in the process, so a waiter left from a World that is gone names nothing.
std::atomic<uint64_t> gNextFrameId{1};
}  // namespace

AsyncScheduler::~AsyncScheduler() {
    Shutdown();
}

void AsyncScheduler::Shutdown() {
    std::map<uint64_t, std::coroutine_handle<>> frames;
    {
        std::lock_guard lock(mutex_);
        frames.swap(frames_);
    }
    nextFrame_.clear();
    timers_.clear();
    for (auto& [id, h] : frames)
        h.destroy();
}

uint64_t AsyncScheduler::Register(std::coroutine_handle<> h) {
    std::lock_guard lock(mutex_);
    uint64_t id = gNextFrameId++;
    frames_[id] = h;
    return id;
}

void AsyncScheduler::Unregister(uint64_t id) {
    std::lock_guard lock(mutex_);
    frames_.erase(id);
}

size_t AsyncScheduler::LiveFrames() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

void AsyncScheduler::Resume(uint64_t id) {
    std::coroutine_handle<> h;
    {
        std::lock_guard lock(mutex_);
        auto it = frames_.find(id);
        if (it == frames_.end()) return;
        h = it->second;
    }
    h.resume();
}

void AsyncScheduler::AddNextFrame(uint64_t id, long long frame) {
    nextFrame_.push_back({id, frame});
}

std::shared_ptr<AsyncScheduler::Timer> AsyncScheduler::AddTimer(uint64_t id, double deadline,
                                                                long long frame) {
    auto t = std::make_shared<Timer>();
    t->frame = id;
    t->deadline = deadline;
    t->startFrame = frame;
    timers_.push_back(t);
    return t;
}

void AsyncScheduler::CancelTimer(const std::shared_ptr<Timer>& timer) {
    if (timer->finished) return;
    timer->finished = true;
    timer->canceled = true;
    Resume(timer->frame);
}

void AsyncScheduler::Update(long long frame, double time) {
    if (!nextFrame_.empty()) {
        std::vector<std::pair<uint64_t, long long>> due, later;
        for (auto& e : nextFrame_)
            (e.second < frame ? due : later).push_back(e);
        nextFrame_ = std::move(later);
        for (auto& e : due)
            Resume(e.first);
    }
    if (!timers_.empty()) {
        std::vector<std::shared_ptr<Timer>> due;
        size_t keep = 0;
        for (size_t i = 0; i < timers_.size(); ++i) {
            auto& t = timers_[i];
            if (t->finished) continue;
            if (t->startFrame < frame && time + kTimeEpsilon >= t->deadline) {
                t->finished = true;
                due.push_back(t);
            } else {
                timers_[keep++] = t;
            }
        }
        timers_.resize(keep);
        for (auto& t : due)
            Resume(t->frame);
    }
}

}  // namespace Engine
