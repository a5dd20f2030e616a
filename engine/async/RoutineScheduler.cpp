#include "engine/async/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

bool RoutineHandle::running() const {
    World* w = World::Current();
    return w && w->routines().Running(h_);
}

bool Routine::promise_type::WaitAwaiter::await_ready() const noexcept {
    // Awaiting a Routine that has already ended, or an empty handle, continues without suspending.
    if (kind == 2) return !World::Current()->routines().Running(target);
    return false;
}

void Routine::promise_type::WaitAwaiter::await_suspend(std::coroutine_handle<> h) const noexcept {
    World& w = *World::Current();
    // This is the innermost coroutine of the chain, so a wait inside a child resumes the child,
    // not the top Routine.
    state->leaf = h;
    state->waitKind = kind;
    state->frame = w.frameCount();
    if (kind == 1) state->deadline = w.time() + seconds;
    if (kind == 2) {
        state->target = target;
        if (RoutineState* t = w.routines().Find(target)) t->waiters.push_back(state->self);
    }
}

RoutineScheduler::~RoutineScheduler() {
    Shutdown();
}

void RoutineScheduler::Shutdown() {
    // Frames are destroyed with their states; no Routine resumes from here.
    auto slots = std::move(slots_);
    slots_.clear();
    order_.clear();
    ready_.clear();
    free_.clear();
    slots.clear();
}

RoutineState* RoutineScheduler::Find(Handle h) const {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    if (s.generation != h.generation || !s.state || s.state->finished) return nullptr;
    return s.state.get();
}

bool RoutineScheduler::Running(Handle h) const {
    return Find(h) != nullptr;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.state = std::make_unique<RoutineState>();
    RoutineState& s = *slot.state;
    s.top = std::move(routine);
    s.self = {index, slot.generation};
    s.owner = owner.ref().handle();
    s.leaf = s.top.coroutine();
    s.top.coroutine().promise().state = &s;
    order_.push_back(index);
    Handle self = s.self;
    Resume(s);
    return RoutineHandle(self);
}

void RoutineScheduler::Resume(RoutineState& s) {
    s.waitKind = -1;
    s.running = true;
    s.leaf.resume();
    // Finish never frees a running state, so `s` is still ours here.
    s.running = false;
    if (s.top.done() || s.stopRequested) Finish(s);
}

void RoutineScheduler::Finish(RoutineState& s) {
    if (s.finished) return;
    s.finished = true;
    auto& promise = s.top.coroutine().promise();
    if (promise.error && !s.stopRequested) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::Error("Routine failed with an unknown exception");
        }
    }
    if (Component* owner = World::Current()->ResolveComponent(s.owner)) --owner->routineCount_;
    for (Handle w : s.waiters)
        ready_.push_back(w);
    s.waiters.clear();
    Slot& slot = slots_[s.self.index];
    ++slot.generation;
    holes_ = true;
    // Destroying the frame may run destructors that start or stop other Routines.
    Routine dying = std::move(s.top);
    free_.push_back(s.self.index);
    auto keep = std::move(slot.state);
    dying = Routine();
}

void RoutineScheduler::Stop(Handle h) {
    RoutineState* s = Find(h);
    if (!s) return;
    // A coroutine must not be destroyed while it executes, so this only leaves a request, which
    // Resume acts on once the step suspends.
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    s->stopRequested = true;
    Finish(*s);
}

void RoutineScheduler::StopAll(const Component& owner) {
    // The stored handle still names a component that is being destroyed.
    Handle o = owner.ref().handle();
    std::vector<Handle> mine;
    for (uint32_t i : order_) {
        const Slot& slot = slots_[i];
        if (slot.state && !slot.state->finished && slot.state->owner.index == o.index &&
            slot.state->owner.generation == o.generation)
            mine.push_back(slot.state->self);
    }
    for (Handle h : mine)
        Stop(h);
}

void RoutineScheduler::Update(long long frame, double time) {
    size_t count = order_.size();
    for (size_t i = 0; i < count && i < order_.size(); ++i) {
        Slot& slot = slots_[order_[i]];
        RoutineState* s = slot.state.get();
        if (!s || s->finished || s->running) continue;
        bool due = false;
        if (s->waitKind == 0)
            due = frame > s->frame;
        else if (s->waitKind == 1)
            due = frame > s->frame && time + kTimeEpsilon >= s->deadline;
        else if (s->waitKind == 2)
            due = !Running(s->target);
        if (due) Resume(*s);
    }
    while (!ready_.empty()) {
        auto ready = std::move(ready_);
        ready_.clear();
        for (Handle h : ready) {
            RoutineState* s = Find(h);
            if (s && !s->running && s->waitKind == 2 && !Running(s->target)) Resume(*s);
        }
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!holes_) return;
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](uint32_t i) { return !slots_[i].state || slots_[i].state->finished; }),
                 order_.end());
    holes_ = false;
}

}  // namespace Engine
