#pragma once
// Routine: a lazy, move-only coroutine owned by a component's runner. Start it with
// Component::StartRoutine, which runs its first step inside the call. Inside a Routine:
//   co_await NextFrame{};         resumes in a later frame, never the one it suspended in
//   co_await WaitSeconds{s};      game time; a kept wait object counts afresh at every await
//   co_await handle;              waits for another Routine to end (at once if it has)
//   co_await SubRoutine();        runs a child in this Routine's chain (stopping this stops it)
// A stop requested while the Routine runs is applied after it suspends; stopping destroys the
// whole chain, so RAII cleans up.
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/core/async/Coroutine.h"

namespace Engine {

struct RoutineState;
class RoutineScheduler;
namespace detail {
void ScheduleNextFrame(uint64_t frameId);
}

/// Waits for the next frame (in a Routine or in an async Task).
struct NextFrame {
    // Task-side awaitable; a Routine's promise transforms it into its own wait.
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::ScheduleNextFrame(h.promise().frameId);
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time from the moment it is awaited.
struct WaitSeconds {
    float seconds = 0.f;
};

/// A Routine's handle: stop it, ask whether it runs, await its end.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(Handle h) : h_(h) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    Handle handle() const { return h_; }
    bool operator==(const RoutineHandle&) const = default;

private:
    Handle h_;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            RoutineState* state;
            int kind;  // 0 frame, 1 seconds, 2 routine
            float seconds;
            Handle target;
            bool await_ready() const noexcept;
            void await_suspend(std::coroutine_handle<> h) const noexcept;
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(NextFrame) { return {state, 0, 0.f, {}}; }
        WaitAwaiter await_transform(const WaitSeconds& w) { return {state, 1, w.seconds, {}}; }
        WaitAwaiter await_transform(const RoutineHandle& r) { return {state, 2, 0.f, r.handle()}; }

        struct ChildAwaiter {
            std::coroutine_handle<promise_type> child;
            RoutineState* state;
            bool await_ready() const noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
                child.promise().continuation = parent;
                child.promise().state = state;
                return child;
            }
            void await_resume() {
                if (child && child.promise().error) std::rethrow_exception(child.promise().error);
            }
        };
        ChildAwaiter await_transform(Routine&& r) { return {r.h_, state}; }
        ChildAwaiter await_transform(Routine& r) { return {r.h_, state}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    std::coroutine_handle<promise_type> coroutine() const { return h_; }

private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

}  // namespace Engine
