#include "engine/files/BackgroundWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/FrameStage.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        idle_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            jobs_.push_back(std::move(job));
            if (kHasThreads && !thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_one();
    }

    void WaitUntilIdle() {
        if constexpr (!kHasThreads) {
            RunHere();
            return;
        }
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
    }

private:
    // Without threads: the jobs in order, on the caller's thread, as the worker would run them.
    void RunHere() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || jobs_.empty() || busy_) return;  // busy: a job waiting for its own kind
                job = TakeLocked();
            }
            job();
            Finished();
        }
    }

    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = TakeLocked();
            }
            job();
            Finished();
        }
    }

    // The next job, marked as running (mutex_ held).
    std::function<void()> TakeLocked() {
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        return job;
    }

    void Finished() {
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

// Without threads, a World that posts file work runs it once a frame, before its main-thread
// queue is drained: where a headless run waits for the worker (engine/app/Runner).
struct RunsFileWork {
    bool installed = false;
};

[[maybe_unused]] void EnsureRunPerFrame() {
    World* world = World::Current();
    if (!world || !world->IsMainThread()) return;
    RunsFileWork& slot = world->Context<RunsFileWork>();
    if (slot.installed) return;
    slot.installed = true;
    world->AddStageHook(
        FrameStage::BeforeMainQueue, [] { BackgroundWorker::WaitUntilIdle(); }, StageOrder::kWaitForFileWork,
        true);
}

}  // namespace

void BackgroundWorker::Post(std::function<void()> job) {
    if constexpr (!kHasThreads) EnsureRunPerFrame();
    TheWorker().Post(std::move(job));
}

void BackgroundWorker::WaitUntilIdle() {
    TheWorker().WaitUntilIdle();
}

}  // namespace Engine
