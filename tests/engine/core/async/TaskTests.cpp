#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/async/AsyncScheduler.h"
#include "engine/core/async/Task.h"
#include "tests/Platform.h"

using namespace Engine;

namespace {

Task<int> AwaitSource(CompletionSource<int>& cs, std::thread::id* resumedOn) {
    int v = co_await cs.task();
    *resumedOn = std::this_thread::get_id();
    co_return v * 2;
}

TEST(Task, CompletionFromAnotherThreadResumesOnTheMainThread) {
    BREVMOOR_NEEDS_THREADS();
    World world;
    CompletionSource<int> cs;
    std::thread::id resumedOn;
    Task<int> t = AwaitSource(cs, &resumedOn);
    EXPECT_FALSE(t.IsCompleted());
    bool first = false, second = true;
    std::thread worker([&] {
        first = cs.TrySetResult(21);
        second = cs.TrySetResult(5);
    });
    worker.join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "a completion source completes at most once";
    EXPECT_FALSE(t.IsCompleted()) << "the waiter waits for the main thread";
    world.Step(1 / 60.f);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(t.await_resume(), 42);
}

TEST(Task, CompletingOnTheMainThreadResumesInline) {
    World world;
    CompletionSource<int> cs;
    std::thread::id resumedOn;
    Task<int> a = AwaitSource(cs, &resumedOn);
    Task<int> b = AwaitSource(cs, &resumedOn);  // two waiters share one outcome
    cs.TrySetResult(1);
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_TRUE(b.IsCompleted());
}

Task<> Wait(float s, CancellationToken token, int* stage) {
    *stage = 1;
    co_await Delay(s, token);
    *stage = 2;
}

TEST(Task, DelayCountsGameTimeAndCancelsSilently) {
    World world;
    LogCapture log;
    int stage = 0;
    CancellationSource cts;
    Task<> t = Wait(0.5f, cts.Token(), &stage);
    t.Forget();
    world.StepFrames(29);
    EXPECT_EQ(stage, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ(stage, 2);

    stage = 0;
    Task<> c = Wait(10.f, cts.Token(), &stage);
    c.Forget();
    world.StepFrames(3);
    cts.Cancel();
    EXPECT_TRUE(c.IsCompleted()) << "a cancelled wait ends inside Cancel";
    EXPECT_TRUE(c.IsCanceled());
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(log.Messages().empty()) << "a cancellation is never logged";

    // Already cancelled: throws at once.
    Task<> d = Wait(1.f, cts.Token(), &stage);
    EXPECT_TRUE(d.IsCanceled());
}

Task<> Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

TEST(Task, ForgottenExceptionIsReportedOnce) {
    World world;
    LogCapture log;
    Throws().Forget();
    world.StepFrames(3);
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Unobserved task exception: boom"}));
}

Task<bool> Bounded(Task<int> inner, float limit) {
    co_return co_await WaitWithTimeout(std::move(inner), limit);
}

TEST(Task, WaitWithTimeoutTellsWhetherTheLimitWasReached) {
    World world;
    CompletionSource<int> never;
    Task<bool> timedOut = Bounded(never.task(), 1.f);
    world.StepFrames(59);
    EXPECT_FALSE(timedOut.IsCompleted());
    world.StepFrames(2);
    ASSERT_TRUE(timedOut.IsCompleted());
    EXPECT_TRUE(timedOut.await_resume());

    CompletionSource<int> soon;
    Task<bool> inTime = Bounded(soon.task(), 1.f);
    world.StepFrames(10);
    soon.TrySetResult(3);
    world.Step(1 / 60.f);
    ASSERT_TRUE(inTime.IsCompleted());
    EXPECT_FALSE(inTime.await_resume());
}

Task<> ToMain(std::thread::id* where) {
    co_await SwitchToMainThread();
    *where = std::this_thread::get_id();
}

TEST(Task, SwitchToMainThreadFromAWorker) {
    BREVMOOR_NEEDS_THREADS();
    World world;
    std::thread::id where;
    Task<> t;
    std::thread worker([&] { t = ToMain(&where); });
    worker.join();
    EXPECT_FALSE(t.IsCompleted());
    world.Step(1 / 60.f);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(Task, FramesLeftSuspendedGoWithTheWorld) {
    CompletionSource<int> never;
    std::thread::id unused;
    {
        World world;
        Task<int> t = AwaitSource(never, &unused);
        EXPECT_EQ(world.async().LiveFrames(), 1u);
    }
    never.TrySetResult(1);  // no World, no frame: nothing resumes
}

}  // namespace
