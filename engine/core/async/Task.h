#pragma once
// Task<T>: an eager async task (it runs inside the call until its first wait) that resumes on the
// main thread. Await it from another task, or Forget() it: an exception escaping a forgotten task
// is logged at error level, except OperationCanceled. Awaitables:
//   co_await Delay(s, token)          game time, cancellable; never resumes in the frame it began
//   co_await NextFrame{}              the next frame
//   co_await SwitchToMainThread()     continues at once on the main thread, else from the queue
//   co_await WaitWithTimeout(t, s)    true when the limit was reached first (tested once a frame)
// CompletionSource<T> completes at most once, from any thread; waiters resume on the main thread.
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/async/Cancellation.h"
#include "engine/core/async/Coroutine.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/core/async/Routine.h"

namespace Engine {

namespace detail {

/// Task frames live in the current World's registry; waiters name them by id, so a frame that
/// is gone (its World torn down) is never resumed.
uint64_t RegisterFrame(std::coroutine_handle<> h);
void UnregisterFrame(uint64_t id);
void ResumeFrame(uint64_t id);
bool OnMainThread();
void ReportUnobserved(std::exception_ptr e);

struct TaskStateBase {
    bool done = false;
    std::exception_ptr error;
    std::vector<uint64_t> waiters;
    bool forgotten = false;

    void Finish() {
        done = true;
        if (forgotten && error) ReportUnobserved(error);
        auto w = std::move(waiters);
        waiters.clear();
        for (uint64_t id : w)
            ResumeFrame(id);
    }
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
    T Take() { return *value; }
};
template <>
struct TaskState<void> : TaskStateBase {
    void Take() {}
};

struct TaskPromiseBase {
    uint64_t frameId = 0;
    std::weak_ptr<MainThreadQueue> home =
        MainThreadQueue::Current();  // where a switch to the main thread goes
};

}  // namespace detail

template <class T = void>
class Task;

namespace detail {

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    ~TaskPromise() { UnregisterFrame(frameId); }

    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto st = h.promise().state;
            h.destroy();
            st->Finish();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
};

template <class T>
struct TaskPromiseT : TaskPromise<T> {
    Task<T> get_return_object();
    void return_value(T v) { this->state->value = std::move(v); }
};
template <>
struct TaskPromiseT<void> : TaskPromise<void> {
    Task<void> get_return_object();
    void return_void() {}
};

}  // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::TaskPromiseT<T>;
    using State = detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    bool valid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    bool IsCanceled() const {
        if (!IsFaulted()) return false;
        try {
            std::rethrow_exception(state_->error);
        } catch (const OperationCanceled&) {
            return true;
        } catch (...) {
        }
        return false;
    }
    /// Starts nothing (tasks are eager); reports an escaping exception at error level.
    void Forget() {
        if (!state_) return;
        state_->forgotten = true;
        if (state_->done && state_->error) detail::ReportUnobserved(state_->error);
    }

    bool await_ready() const noexcept { return !state_ || state_->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        state_->waiters.push_back(h.promise().frameId);
    }
    T await_resume() const {
        if (!state_) {
            if constexpr (std::is_void_v<T>)
                return;
            else
                return T{};
        }
        if (state_->error) std::rethrow_exception(state_->error);
        return state_->Take();
    }

    /// An already completed task.
    template <class U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U value) {
        auto s = std::make_shared<State>();
        s->value = std::move(value);
        s->done = true;
        return Task(s);
    }

private:
    std::shared_ptr<State> state_;
};

namespace detail {
template <class T>
Task<T> TaskPromiseT<T>::get_return_object() {
    this->frameId = RegisterFrame(std::coroutine_handle<TaskPromiseT>::from_promise(*this));
    return Task<T>(this->state);
}
inline Task<void> TaskPromiseT<void>::get_return_object() {
    frameId = RegisterFrame(std::coroutine_handle<TaskPromiseT>::from_promise(*this));
    return Task<void>(state);
}
}  // namespace detail

inline Task<void> CompletedTask() {
    auto s = std::make_shared<detail::TaskState<void>>();
    s->done = true;
    return Task<void>(s);
}

/// A one-shot signal; the first TrySet* wins, from any thread.
template <class T = void>
class CompletionSource {
    struct Shared {
        std::atomic<bool> claimed{false};
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        std::weak_ptr<MainThreadQueue> home;  // the World whose main thread resumes the waiters
    };

public:
    CompletionSource() : shared_(std::make_shared<Shared>()) { shared_->home = MainThreadQueue::Current(); }

    Task<T> task() const { return Task<T>(shared_->state); }
    bool IsCompleted() const { return shared_->claimed.load(); }

    template <class... V>
    bool TrySetResult(V&&... value) {
        if (shared_->claimed.exchange(true)) return false;
        auto st = shared_->state;
        if constexpr (!std::is_void_v<T>) st->value.emplace(std::forward<V>(value)...);
        Complete(st, shared_->home);
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (shared_->claimed.exchange(true)) return false;
        auto st = shared_->state;
        st->error = std::move(e);
        Complete(st, shared_->home);
        return true;
    }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(OperationCanceled())); }

private:
    static void Complete(const std::shared_ptr<detail::TaskState<T>>& st,
                         const std::weak_ptr<MainThreadQueue>& home) {
        if (detail::OnMainThread())
            st->Finish();
        else
            MainThreadQueue::PostTo(home, [st] { st->Finish(); });
    }
    std::shared_ptr<Shared> shared_;
};

/// Continues on the main thread: at once when already there, else from the main-thread queue.
struct SwitchToMainThread {
    bool await_ready() const noexcept { return detail::OnMainThread(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        uint64_t id = h.promise().frameId;
        MainThreadQueue::PostTo(h.promise().home, [id] { detail::ResumeFrame(id); });
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time; a cancelled token ends it at once with OperationCanceled.
Task<void> Delay(float seconds, CancellationToken token = {});

/// Awaits `task` for at most `seconds` of frame time, tested once per frame. True when the limit
/// was reached before the task completed; the task itself goes on.
template <class T>
Task<bool> WaitWithTimeout(Task<T> task, float seconds);

}  // namespace Engine

#include "engine/core/async/TaskInl.h"
