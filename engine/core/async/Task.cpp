#include "engine/core/async/Task.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/async/AsyncScheduler.h"
#include "engine/core/async/MainThreadQueue.h"

namespace Engine {
namespace detail {

uint64_t RegisterFrame(std::coroutine_handle<> h) {
    World* w = World::Current();
    return w ? w->async().Register(h) : 0;
}

void UnregisterFrame(uint64_t id) {
    if (World* w = World::Current()) w->async().Unregister(id);
}

void ResumeFrame(uint64_t id) {
    if (World* w = World::Current()) w->async().Resume(id);
}

bool OnMainThread() {
    World* w = World::Current();
    return w && w->IsMainThread();
}

void ScheduleNextFrame(uint64_t frameId) {
    World& w = *World::Current();
    w.async().AddNextFrame(frameId, w.frameCount());
}

void ReportUnobserved(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const OperationCanceled&) {
        // Cancellation is how tasks are meant to stop: never reported.
    } catch (const std::exception& ex) {
        Log::Error(fmt::format("Unobserved task exception: {}", ex.what()));
    } catch (...) {
        Log::Error("Unobserved task exception: unknown exception");
    }
}

namespace {
struct DelayAwaiter {
    float seconds;
    CancellationToken token;
    std::shared_ptr<AsyncScheduler::Timer> timer;
    int registration = 0;

    bool await_ready() const noexcept { return token.IsCancellationRequested(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        World& w = *World::Current();
        timer = w.async().AddTimer(h.promise().frameId, w.time() + seconds, w.frameCount());
        if (token.CanBeCanceled()) {
            std::weak_ptr<AsyncScheduler::Timer> weak = timer;
            registration = token.Register([weak] {
                auto t = weak.lock();
                World* cw = World::Current();
                if (t && cw) cw->async().CancelTimer(t);
            });
        }
    }
    void await_resume() {
        if (registration) token.Unregister(registration);
        if (!timer || timer->canceled) throw OperationCanceled();
    }
};
}  // namespace

}  // namespace detail

Task<void> Delay(float seconds, CancellationToken token) {
    // A named awaiter: GCC 12 mishandles temporaries with destructors in a co_await expression.
    detail::DelayAwaiter wait{seconds, std::move(token), nullptr};
    co_await wait;
}

int CancellationToken::Register(std::function<void()> fn) const {
    if (!state_) return 0;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            int id = state_->nextId++;
            state_->callbacks.push_back({id, std::move(fn), MainThreadQueue::Current()});
            return id;
        }
    }
    fn();
    return 0;
}

void CancellationToken::Unregister(int id) const {
    if (!state_ || id == 0) return;
    std::lock_guard lock(state_->mutex);
    auto& cbs = state_->callbacks;
    for (auto it = cbs.begin(); it != cbs.end(); ++it)
        if (it->id == id) {
            cbs.erase(it);
            return;
        }
}

void CancellationSource::Cancel() {
    std::vector<detail::CancelState::Callback> cbs;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled.exchange(true)) return;
        cbs.swap(state_->callbacks);
    }
    for (auto& cb : cbs) {
        if (detail::OnMainThread())
            cb.fn();
        else
            MainThreadQueue::PostTo(cb.home, std::move(cb.fn));
    }
}

}  // namespace Engine
