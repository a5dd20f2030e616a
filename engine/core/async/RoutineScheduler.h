#pragma once
// Runs the Routines of every component of a World. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/SlotMap.h"
#include "engine/core/async/Routine.h"

namespace Engine {

class Component;

struct RoutineState {
    Routine top;
    std::coroutine_handle<> leaf;  // where the chain resumes
    Handle self;
    Handle owner;
    int waitKind = -1;  // -1 none, 0 frame, 1 seconds, 2 routine
    long long frame = 0;
    double deadline = 0.0;
    Handle target;
    std::vector<Handle> waiters;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

class RoutineScheduler {
public:
    /// `world`: the identity of the World whose Routines these are, carried by their handles.
    explicit RoutineScheduler(uint32_t world) : world_(world) {}
    ~RoutineScheduler();
    /// Destroys every Routine; the World calls it while it is still whole.
    void Shutdown();

    /// Registers the Routine for `owner` and runs its first step at once.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(Handle h);
    void StopAll(const Component& owner);
    bool Running(Handle h) const;
    /// Resumes every Routine whose wait is over (step 5 of the frame).
    void Update(long long frame, double time);
    size_t Count() const { return order_.size(); }
    RoutineState* Find(Handle h) const;

private:
    void Resume(RoutineState& s);
    void Finish(RoutineState& s);
    void Compact();

    uint32_t world_;
    SlotMap<std::unique_ptr<RoutineState>> slots_;
    std::vector<Handle> order_;  // in start order; finished ones removed lazily  // slot indices in start
                                 // order; finished ones removed lazily
    std::vector<Handle> ready_;  // waiters whose Routine ended
    bool holes_ = false;
};

}  // namespace Engine
