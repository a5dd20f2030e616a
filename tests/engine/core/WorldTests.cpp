#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Reflect.h"
#include "engine/core/async/MainThreadQueue.h"
#include "engine/core/async/RoutineScheduler.h"

using namespace Engine;
using namespace EngineTest;

// Registered classes that have, or only inherit, the per-frame hooks.
namespace HookSample {
class Clock : public Component {
public:
    void onFrame() override { Journal().push_back(object().name() + ".frame"); }
    static void Describe(ClassBuilder<Clock>&) {}
};
class Pendulum : public Component {
public:
    void onPhysicsStep() override { Journal().push_back(object().name() + ".step"); }
    static void Describe(ClassBuilder<Pendulum>&) {}
};
class Cuckoo : public Clock {  // the clock's onFrame, none of its own
public:
    static void Describe(ClassBuilder<Cuckoo>&) {}
};
class Vase : public Component {
public:
    static void Describe(ClassBuilder<Vase>&) {}
};
}  // namespace HookSample

namespace Tests {
/// The classes above (the program's REGISTER list names this).
void RegisterHookSamples() {
    Registry::Add<HookSample::Clock>();
    Registry::Add<HookSample::Pendulum>();
    Registry::Add<HookSample::Cuckoo>();
    Registry::Add<HookSample::Vase>();
}
}  // namespace Tests

namespace {

constexpr float kFrame = 1.f / 60;

// --- Stage hooks

TEST(StageHooks, AddedOrRemovedWhileAStageRunsNeverRunTwiceNorSkipOne) {
    // The new hook runs in the frame that adds it only if its stage has not begun yet, as with
    // Late. Added to the running stage, it waits for the next frame even when its order is later.
    // From then on stage and order decide: -10 puts it before "load", 10 after it.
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
                // Without this the hook would add another "new" in each frame and the second
                // frame's log would grow.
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
    // Declared ahead of the first hook, which captures it by reference: the id is known only once
    // the second hook has been added, and the first reads it when it runs. In the second frame it
    // removes an id that is already gone, which must change nothing.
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

TEST(StageHooks, AHookThatRemovesItselfFinishesItsRunWithWhatItHolds) {
    World world;
    std::vector<std::string> seen;
    World::HookId self = 0;
    auto held = std::make_shared<std::string>("held");
    self = world.AddStageHook(
        FrameStage::Late,
        [&, held] {
            world.RemoveStageHook(self);
            seen.push_back(*held);  // its own captures are still there for the rest of the run
        },
        0);
    held.reset();
    world.StepFrames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"held"}));
}

// --- Handles carry their World

class Marker : public Component {};

TEST(Handles, AHandleFromADestroyedOrAnotherWorldIsNone) {
    ObjectRef object;
    ComponentRef<Marker> component;
    RoutineHandle routine;
    // A routine that never ends by itself, so running() can turn false only because of the World
    // it belongs to.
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
        // The handles were not cleared by being read elsewhere: once their own World is current
        // again, the same three answer as before.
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
    // The handle is empty as soon as Destroy returns, before the step that frees the memory.
    EXPECT_FALSE(old);
    world.Step(kFrame);  // memory goes; the slots are free again
    SceneObject& second = world.CreateObject("second");
    // The new Marker can sit in the slot of the old one, so a handle must tell the two tenants
    // apart and not just find the slot occupied.
    second.AddComponent<Marker>();
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldObject);
}

class Singleton : public Component {
public:
    static LiveInstance<Singleton> instance;
    // Set when the component is created and never cleared by this class, so the static still holds
    // its old value when the next World is made.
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
    // Writes to the log while the World is being destroyed, so the log has to be declared outside
    // the World's scope.
    ~Probe() { log->push_back(name + " gone"); }
    std::vector<std::string>* log;
    std::string name;
};
// A system is looked up by its type, so two systems need two types even though they share all
// their code.
struct AlphaSystem : Probe {
    using Probe::Probe;
};
struct BetaSystem : Probe {
    using Probe::Probe;
};

class Watcher : public Component {
public:
    std::vector<std::string>* log = nullptr;
    // Runs while the World is going down and records whether both systems can still be found at
    // that moment.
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
    // Compared only after the scope has closed, because the destructors write all three entries.
    EXPECT_EQ(log, (std::vector<std::string>{"object destroyed, systems there", "beta gone", "alpha gone"}));
}

TEST(WorldSystems, EachWorldHasItsOwn) {
    World a;
    World b;
    // Context makes the vector on first use, so b gets an empty one of its own instead of seeing
    // the 1 put into a's.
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
    // The queue's World is gone, so this post must be dropped. The next World is stepped to show
    // that neither this work nor the pending one moves over to it: ran stays at 1.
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
    // While the object is inactive the created hook waits, which leaves time to set the label; on
    // an active object the first entry would lack its "a".
    o.SetActive(false);
    o.AddComponent<StepRecorder>()->label = "a";
    o.SetActive(true);
    world.Step(0.021f);  // one fixed step
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"a.created", "a.enabled", "a.first", "a.step", "a.frame"}));
}

// --- Only classes with a hook of their own are called for it; the order stays the order of enabling

TEST(Frame, HooksReachTheClassesThatHaveThemInTheOrderTheyWereEnabled) {
    EXPECT_FALSE(Registry::FindByType(typeid(HookSample::Pendulum))->runsOnFrame);
    EXPECT_TRUE(Registry::FindByType(typeid(HookSample::Pendulum))->runsOnPhysicsStep);
    EXPECT_TRUE(Registry::FindByType(typeid(HookSample::Cuckoo))->runsOnFrame);
    EXPECT_FALSE(Registry::FindByType(typeid(HookSample::Vase))->runsOnFrame);
    Journal().clear();
    World world;
    auto& a = world.CreateObject("a");
    a.AddComponent<HookSample::Clock>();
    world.CreateObject("vase").AddComponent<HookSample::Vase>();
    auto& b = world.CreateObject("b");
    b.AddComponent<HookSample::Pendulum>();
    auto& c = world.CreateObject("c");
    c.AddComponent<HookSample::Cuckoo>();
    world.CreateObject("d").AddComponent<HookSample::Clock>();
    a.SetActive(false);
    a.SetActive(true);   // enabled again: now after the others
    world.Step(0.021f);  // one fixed step
    EXPECT_EQ(Journal(), (std::vector<std::string>{"b.step", "c.frame", "d.frame", "a.frame"}));
    Journal().clear();
    c.SetActive(false);
    world.Step(1.f / 60);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"d.frame", "a.frame"}));
}

// --- Objects freed together: every list that held them keeps its survivors in order

TEST(Frame, ObjectsFreedTogetherLeaveTheOthersInOrder) {
    World world;
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 6; ++i) {
        roots.push_back(&world.CreateObject("r" + std::to_string(i)));
        for (int j = 0; j < 4; ++j)
            world.CreateObject("r" + std::to_string(i) + "c" + std::to_string(j), &roots.back()->transform());
    }
    auto names = [](std::vector<SceneObject*> list) {
        std::string out;
        for (SceneObject* o : list)
            out += o->name() + " ";
        return out;
    };
    auto childNames = [&](SceneObject& o) {
        std::vector<SceneObject*> list;
        for (int i = 0; i < o.transform().childCount(); ++i)
            list.push_back(&o.transform().GetChild(i)->object());
        return names(list);
    };
    ObjectRef gone = roots[1]->ref();
    Destroy(*roots[1]);
    Destroy(*roots[4]);
    Destroy(roots[2]->transform().GetChild(0)->object());
    Destroy(roots[2]->transform().GetChild(2)->object());  // r2c3: r2c0 no longer counts
    Destroy(roots[3]->transform().GetChild(3)->object());
    Destroy(roots[5]->transform().GetChild(1)->object());
    Destroy(*roots[5]);  // its children with it, one of them already destroyed
    world.Step(kFrame);
    EXPECT_FALSE(gone);
    EXPECT_EQ(names(world.activeScene().roots()), "r0 r2 r3 ");
    EXPECT_EQ(childNames(*roots[0]), "r0c0 r0c1 r0c2 r0c3 ");
    EXPECT_EQ(childNames(*roots[2]), "r2c1 r2c2 ");
    EXPECT_EQ(childNames(*roots[3]), "r3c0 r3c1 r3c2 ");
}

}  // namespace
