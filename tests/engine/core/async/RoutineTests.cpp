#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/core/async/Routine.h"
#include "engine/core/async/RoutineScheduler.h"

using namespace Engine;

namespace {

class Fader : public Component {
public:
    std::vector<float> writes;
    int framesRun = 0;
    bool finished = false;

    Routine Fade(double duration) {
        // Summed in double: ninety float sums of 1/60 fall just short of 1.5.
        double t = 0.0;
        while (t < duration) {
            t += Time::deltaTime();
            writes.push_back(static_cast<float>(std::min(t / duration, 1.0)));
            co_await NextFrame{};
        }
        finished = true;
    }
    Routine Wait(float seconds, int times) {
        WaitSeconds wait{seconds};
        for (int i = 0; i < times; ++i) {
            co_await wait;
            writes.push_back(static_cast<float>(Time::frameCount()));
        }
        finished = true;
    }
    Routine Parent(RoutineHandle* child, bool* parentResumed) {
        *child = StartRoutine(Wait(0.5f, 1));
        co_await *child;
        *parentResumed = true;
    }
    Routine Forever(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }
    Routine Inner(int* steps) {
        ++*steps;
        co_await NextFrame{};
        ++*steps;
    }
    Routine Outer(int* steps) {
        co_await Inner(steps);
        co_await Inner(steps);
        finished = true;
    }
    void onFrame() override { ++framesRun; }
};

struct FadeCase {
    float duration, frameTime;
    int framesToEnd;  // frames stepped after the start until the routine ends
};
constexpr FadeCase kFadeCases[] = {{1.5f, 1.f / 60, 90}, {0.6f, 0.25f, 3}};

TEST(Routine, LinearFadeTiming) {
    for (const auto& c : kFadeCases) {
        World world;
        world.Step(c.frameTime);  // deltaTime is the frame time from here on
        auto* f = world.CreateObject("f").AddComponent<Fader>();
        auto h = f->StartRoutine(f->Fade(c.duration));
        ASSERT_EQ(f->writes.size(), 1u) << "first step runs inside StartRoutine";
        EXPECT_NEAR(f->writes[0], c.frameTime / c.duration, 1e-6);
        int frames = 0;
        while (h.running() && frames < 1000) {
            world.Step(c.frameTime);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd) << "duration " << c.duration;
        EXPECT_FLOAT_EQ(f->writes.back(), 1.f);
        EXPECT_TRUE(f->finished);
    }
}

TEST(Routine, WaitsResumeInALaterFrameAndReusedWaitsCountAfresh) {
    World world;
    auto* f = world.CreateObject("f").AddComponent<Fader>();
    // A zero-length wait still yields to the next frame.
    f->StartRoutine(f->Wait(0.f, 1));
    EXPECT_TRUE(f->writes.empty());
    world.Step(1 / 60.f);
    ASSERT_EQ(f->writes.size(), 1u);
    EXPECT_EQ(f->writes[0], 1.f);

    // One wait object awaited three times: 0.5 s each, so frames 30, 60, 90 after the start.
    f->writes.clear();
    f->finished = false;
    long long start = world.frameCount();
    f->StartRoutine(f->Wait(0.5f, 3));
    world.StepFrames(100);
    ASSERT_EQ(f->writes.size(), 3u);
    EXPECT_EQ(f->writes[0], start + 30);
    EXPECT_EQ(f->writes[1], start + 60);
    EXPECT_EQ(f->writes[2], start + 90);
}

TEST(Routine, StopSemantics) {
    World world;
    auto* f = world.CreateObject("f").AddComponent<Fader>();

    // Stopping the parent leaves the child it awaits running.
    RoutineHandle child;
    bool parentResumed = false;
    auto parent = f->StartRoutine(f->Parent(&child, &parentResumed));
    ASSERT_TRUE(child.running());
    f->StopRoutine(parent);
    EXPECT_FALSE(parent.running());
    EXPECT_TRUE(child.running());
    world.StepFrames(40);
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(f->finished);
    EXPECT_FALSE(parentResumed);

    // An awaiting parent resumes in the frame its child ends.
    f->finished = false;
    parentResumed = false;
    f->StartRoutine(f->Parent(&child, &parentResumed));
    while (child.running())
        world.Step(1 / 60.f);
    EXPECT_TRUE(parentResumed);

    // Disabling the owner stops all of its Routines; so does destroying it.
    int a = 0, b = 0;
    auto ha = f->StartRoutine(f->Forever(&a));
    auto hb = f->StartRoutine(f->Forever(&b));
    world.StepFrames(3);
    f->SetEnabled(false);
    EXPECT_FALSE(ha.running());
    EXPECT_FALSE(hb.running());
    world.StepFrames(3);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    f->SetEnabled(true);
    auto hc = f->StartRoutine(f->Forever(&a));
    world.Destroy(f->object());
    EXPECT_FALSE(hc.running());
    world.StepFrames(2);
}

TEST(Routine, NestedChainRunsInlineAndStopsWithItsParent) {
    World world;
    auto* f = world.CreateObject("f").AddComponent<Fader>();
    int steps = 0;
    auto h = f->StartRoutine(f->Outer(&steps));
    EXPECT_EQ(steps, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ(steps, 3) << "the second child starts in the frame the first ends";
    world.Step(1 / 60.f);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(f->finished);

    steps = 0;
    f->finished = false;
    h = f->StartRoutine(f->Outer(&steps));
    f->StopRoutine(h);
    world.StepFrames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(f->finished);
}

TEST(Routine, StartingOnAnInactiveComponentDoesNothing) {
    World world;
    auto& o = world.CreateObject("f");
    auto* f = o.AddComponent<Fader>();
    o.SetActive(false);
    int n = 0;
    auto h = f->StartRoutine(f->Forever(&n));
    EXPECT_FALSE(h.running());
    EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

class StartsEarly : public Engine::Component {
public:
    int steps = 0;
    Engine::Routine Count() {
        for (;;) {
            ++steps;
            co_await Engine::NextFrame{};
        }
    }
    void onCreated() override { StartRoutine(Count()); }
};

TEST(Routine, OnCreatedMayStartRoutinesThatStopWithTheObject) {
    Engine::World world;
    auto& o = world.CreateObject("o");
    auto* s = o.AddComponent<StartsEarly>();
    EXPECT_EQ(s->steps, 1);
    world.StepFrames(2);
    EXPECT_EQ(s->steps, 3);
    o.SetActive(false);
    world.StepFrames(2);
    EXPECT_EQ(s->steps, 3);
}

}  // namespace
