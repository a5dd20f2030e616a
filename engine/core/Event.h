#pragma once
// Event<Args...>: handlers run in subscription order; a handler may unsubscribe itself or others
// during the call. A Subscription unsubscribes when it is destroyed (or Reset).
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            cancel_ = std::move(o.cancel_);
            o.cancel_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }
    /// Keeps the handler subscribed for the event's life.
    void Release() { cancel_ = nullptr; }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class Event {
    struct Entry {
        int id;
        std::function<void(Args...)> handler;
        bool removed = false;
    };
    struct Core {
        std::vector<std::shared_ptr<Entry>> entries;
        int nextId = 1;
    };

public:
    using HandlerId = int;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Returns a Subscription that unsubscribes on destruction; call Release() to keep it.
    [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> handler) {
        int id = Add(std::move(handler));
        std::weak_ptr<Core> weak = core_;
        return Subscription([weak, id] {
            if (auto core = weak.lock()) RemoveFrom(*core, id);
        });
    }
    /// Subscribes without a scope; remove with Unsubscribe(id).
    HandlerId Add(std::function<void(Args...)> handler) {
        int id = core_->nextId++;
        core_->entries.push_back(std::make_shared<Entry>(Entry{id, std::move(handler)}));
        return id;
    }
    void Unsubscribe(HandlerId id) { RemoveFrom(*core_, id); }
    void Clear() {
        for (auto& e : core_->entries)
            e->removed = true;
        core_->entries.clear();
    }
    size_t Count() const { return core_->entries.size(); }

    void Invoke(Args... args) {
        auto core = core_;  // a handler may destroy the owner of this event
        auto snapshot = core->entries;
        for (auto& e : snapshot)
            if (!e->removed) e->handler(args...);
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    static void RemoveFrom(Core& core, int id) {
        for (auto it = core.entries.begin(); it != core.entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                core.entries.erase(it);
                return;
            }
        }
    }
    std::shared_ptr<Core> core_;
};

}  // namespace Engine
