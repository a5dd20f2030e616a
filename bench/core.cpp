// Frame cost of the engine core: component hooks and waiting Routines.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/async/Routine.h"

using namespace Engine;

namespace {

class Empty : public Component {
public:
    void onFrame() override {}
    void onPhysicsStep() override {}
};

class Waiter : public Component {
public:
    Routine WaitLong() {
        for (;;)
            co_await WaitSeconds{1e6f};
    }
};

// One frame with 1,000 objects of 3 components each; reported per component hook call
// (onFrame every frame, onPhysicsStep 5 times in 6 frames at 60 fps).
void BM_FrameWithEmptyHooks(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    World world;
    for (int i = 0; i < 1000; ++i) {
        auto& o = world.CreateObject("o");
        for (int k = 0; k < 3; ++k)
            o.AddComponent<Empty>();
    }
    world.Step(1 / 60.f);
    for (auto _ : state)
        world.Step(1 / 60.f);
    const double hookCallsPerFrame = 3000.0 * (1.0 + 50.0 / 60.0);
    state.counters["per_hook"] = benchmark::Counter(
        hookCallsPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithEmptyHooks)->Unit(benchmark::kMicrosecond);

// One frame with 1,000 Routines waiting on seconds; reported per waiting Routine.
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    World world;
    auto& o = world.CreateObject("o");
    auto* w = o.AddComponent<Waiter>();
    for (int i = 0; i < 1000; ++i)
        w->StartRoutine(w->WaitLong());
    world.Step(1 / 60.f);
    for (auto _ : state)
        world.Step(1 / 60.f);
    state.counters["per_routine"] = benchmark::Counter(
        1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
