#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/core/async/RoutineScheduler.h"

using namespace Engine;
using namespace EngineTest;

namespace {

constexpr float kFrame = 1.f / 60;

// --- Stage hooks

TEST(StageHooks, AddedOrRemovedWhileAStageRunsNeverRunTwiceNorSkipOne) {
    struct Case {
        const char* what;
        FrameStage addedStage;
        int addedOrder;
        // What the hooks record over two frames after the add, frame by frame.
        std::vector<std::string> expected;
    };
    // "load" is a SceneLoad hook that, in the first frame, adds "new".
    const Case cases[] = {
        {"earlier stage", FrameStage::Input, 0, {"load", "|", "new", "load"}},
        {"same stage, earlier order", FrameStage::SceneLoad, -10, {"load", "|", "new", "load"}},
        {"same stage, later order", FrameStage::SceneLoad, 10, {"load", "|", "load", "new"}},
        {"later stage", FrameStage::Late, 0, {"load", "new", "|", "load", "new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        std::vector<std::string> seen;
        bool added = false;
        world.AddStageHook(
            FrameStage::SceneLoad,
            [&] {
                seen.push_back("load");
                if (added) return;
                added = true;
                world.AddStageHook(
                    c.addedStage, [&] { seen.push_back("new"); }, c.addedOrder);
            },
            0);
        world.Step(kFrame);
        seen.push_back("|");
        world.Step(kFrame);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(StageHooks, ARemovedHookDoesNotRunLaterInThePass) {
    World world;
    std::vector<std::string> seen;
    World::HookId second = 0;
    world.AddStageHook(
        FrameStage::Late,
        [&] {
            seen.push_back("first");
            world.RemoveStageHook(second);
        },
        0);
    second = world.AddStageHook(
        FrameStage::Late, [&] { seen.push_back("second"); }, 1);
    world.StepFrames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first"}));
}

// --- Handles carry their World

class Marker : public Component {};

TEST(Handles, AHandleFromADestroyedOrAnotherWorldIsNone) {
    ObjectRef object;
    ComponentRef<Marker> component;
    RoutineHandle routine;
    auto forever = []() -> Routine {
        for (;;)
            co_await NextFrame{};
    };
    {
        World first;
        SceneObject& o = first.CreateObject("kept");
        component = o.AddComponent<Marker>();
        object = &o;
        routine = component->StartRoutine(forever());
        ASSERT_TRUE(object && component && routine.running());

        World second;  // current now; its first slots sit at the same indices
        SceneObject& other = second.CreateObject("other");
        other.AddComponent<Recorder>();
        second.Step(kFrame);
        other.AddComponent<Marker>()->StartRoutine(forever());
        EXPECT_FALSE(object) << "a live World's handle read in another World";
        EXPECT_FALSE(component);
        EXPECT_FALSE(routine.running());
        first.MakeCurrent();
        EXPECT_TRUE(object && component && routine.running());
    }
    World later;  // the same addresses and slots again
    SceneObject& o = later.CreateObject("later");
    o.AddComponent<Marker>()->StartRoutine(forever());
    EXPECT_FALSE(object) << "a destroyed World's handle";
    EXPECT_FALSE(component);
    EXPECT_FALSE(routine.running());
}

TEST(Handles, ASlotReusedAfterDestroyNeverAnswersForItsOldTenant) {
    World world;
    SceneObject& first = world.CreateObject("first");
    ComponentRef<Marker> old = first.AddComponent<Marker>();
    ObjectRef oldObject = &first;
    world.Destroy(first);
    EXPECT_FALSE(old);
    world.Step(kFrame);  // memory goes; the slots are free again
    SceneObject& second = world.CreateObject("second");
    second.AddComponent<Marker>();
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldObject);
}

class Singleton : public Component {
public:
    static LiveInstance<Singleton> instance;
    void onCreated() override { instance.Set(this); }
};
LiveInstance<Singleton> Singleton::instance;

TEST(Handles, AStaticInstanceNeverReachesAnotherWorld) {
    {
        World first;
        first.CreateObject("s").AddComponent<Singleton>();
        EXPECT_TRUE(Singleton::instance);
    }
    World second;
    second.CreateObject("m").AddComponent<Marker>();
    EXPECT_FALSE(Singleton::instance);
}

// --- Systems in the World's slots

struct Probe {
    Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    ~Probe() { log->push_back(name + " gone"); }
    std::vector<std::string>* log;
    std::string name;
};
struct AlphaSystem : Probe {
    using Probe::Probe;
};
struct BetaSystem : Probe {
    using Probe::Probe;
};

class Watcher : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void onDestroyed() override {
        bool systemsThere = world().FindContext<AlphaSystem>() && world().FindContext<BetaSystem>();
        log->push_back(systemsThere ? "object destroyed, systems there" : "object destroyed, a system gone");
    }
};

TEST(WorldSystems, MadeOnFirstUseAndDestroyedAfterTheObjectsInReverseOrder) {
    std::vector<std::string> log;
    {
        World world;
        EXPECT_EQ(world.FindContext<AlphaSystem>(), nullptr);
        world.EmplaceContext<AlphaSystem>(&log, "alpha");
        world.EmplaceContext<BetaSystem>(&log, "beta");
        EXPECT_NE(world.FindContext<AlphaSystem>(), nullptr);
        world.CreateObject("o").AddComponent<Watcher>()->log = &log;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"object destroyed, systems there", "beta gone", "alpha gone"}));
}

TEST(WorldSystems, EachWorldHasItsOwn) {
    World a;
    World b;
    a.Context<std::vector<int>>().push_back(1);
    EXPECT_TRUE(b.Context<std::vector<int>>().empty());
    EXPECT_NE(a.mainThreadQueue(), b.mainThreadQueue());
}

TEST(WorldSystems, AClosedQueueDropsWorkPostedAfterItsWorldIsGone) {
    std::weak_ptr<MainThreadQueue> kept;
    int ran = 0;
    {
        World world;
        kept = world.mainThreadQueue();
        world.mainThreadQueue()->Post([&] { ++ran; });
        world.Step(kFrame);
        EXPECT_EQ(ran, 1);
        world.mainThreadQueue()->Post([&] { ++ran; });  // pending when the World goes
    }
    MainThreadQueue::PostTo(kept, [&] { ++ran; });
    World next;
    next.StepFrames(2);
    EXPECT_EQ(ran, 1);
}

// --- The frame: a component's first frame precedes its first physics step

class StepRecorder : public Recorder {
public:
    void onPhysicsStep() override { Note("step"); }
};

TEST(Frame, FirstFrameComesBeforeTheFirstPhysicsStep) {
    Journal().clear();
    World world;
    auto& o = world.CreateObject("a");
    o.SetActive(false);
    o.AddComponent<StepRecorder>()->label = "a";
    o.SetActive(true);
    world.Step(0.021f);  // one fixed step
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"a.created", "a.enabled", "a.first", "a.step", "a.frame"}));
}

}  // namespace
