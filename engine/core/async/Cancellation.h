#pragma once
// CancellationSource / CancellationToken. Cancelling runs the registered callbacks at once on the
// main thread (posted there when cancelled from another thread). A cancelled wait throws
// OperationCanceled, which the task library never logs.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue;

struct OperationCanceled : std::exception {
    const char* what() const noexcept override { return "The operation was canceled."; }
};

namespace detail {
struct CancelState {
    struct Callback {
        int id;
        std::function<void()> fn;
        std::weak_ptr<MainThreadQueue> home;  // the World that registered it runs it
    };
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    int nextId = 1;
    std::vector<Callback> callbacks;
};
}  // namespace detail

class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    bool CanBeCanceled() const { return static_cast<bool>(state_); }
    bool IsCancellationRequested() const { return state_ && state_->cancelled.load(); }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }
    /// Runs `fn` when cancelled (at once if it already is). Returns an id for Unregister, or 0.
    int Register(std::function<void()> fn) const;
    void Unregister(int id) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::CancelState> state_;
};

class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<detail::CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->cancelled.load(); }
    void Cancel();

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace Engine
