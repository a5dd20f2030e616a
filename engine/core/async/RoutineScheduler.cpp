#include "engine/core/async/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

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
    if (kind == 2) return !World::Current()->routines().Running(target);
    return false;
}

void Routine::promise_type::WaitAwaiter::await_suspend(std::coroutine_handle<> h) const noexcept {
    World& w = *World::Current();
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
    slots_ = {};
    order_.clear();
    ready_.clear();
    slots.Clear();
}

RoutineState* RoutineScheduler::Find(Handle h) const {
    if (h.world != world_) return nullptr;
    auto* slot = slots_.Find({h.index, h.generation});
    return slot && *slot && !(*slot)->finished ? slot->get() : nullptr;
}

bool RoutineScheduler::Running(Handle h) const {
    return Find(h) != nullptr;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto owned = std::make_unique<RoutineState>();
    RoutineState& s = *owned;
    SlotId id = slots_.Insert(std::move(owned));
    s.top = std::move(routine);
    s.self = {id.index, id.generation, world_};
    s.owner = owner.ref().handle();
    s.leaf = s.top.coroutine();
    s.top.coroutine().promise().state = &s;
    order_.push_back(s.self);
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
            Log::Error(fmt::format("Routine failed: {}", e.what()));
        } catch (...) {
            Log::Error("Routine failed with an unknown exception");
        }
    }
    if (Component* owner = World::Current()->ResolveComponent(s.owner)) --owner->routineCount_;
    for (Handle w : s.waiters)
        ready_.push_back(w);
    s.waiters.clear();
    holes_ = true;
    // Destroying the frame may run destructors that start or stop other Routines.
    Routine dying = std::move(s.top);
    auto keep = slots_.Free(s.self.index);
    dying = Routine();
}

void RoutineScheduler::Stop(Handle h) {
    RoutineState* s = Find(h);
    if (!s) return;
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
    for (Handle h : order_)
        if (const RoutineState* s = Find(h); s && s->owner == o) mine.push_back(h);
    for (Handle h : mine)
        Stop(h);
}

void RoutineScheduler::Update(long long frame, double time) {
    size_t count = order_.size();
    for (size_t i = 0; i < count && i < order_.size(); ++i) {
        RoutineState* s = Find(order_[i]);
        if (!s || s->running) continue;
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
    std::erase_if(order_, [&](Handle h) { return Find(h) == nullptr; });
    holes_ = false;
}

}  // namespace Engine
