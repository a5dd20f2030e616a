/*
 * Drives a World step by step and checks which lifecycle hooks run and in what order. Recorder
 * components write label.hook entries into a Journal that outlives any one World, and the hook
 * tests compare what Take() has collected with the expected entries. Handles and search order are
 * checked by asking the World directly, partly with objects that are inactive or already
 * destroyed. The Event test stands apart and uses neither World nor Journal.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// The World is new for each test, but the Journal is shared, so SetUp empties it and Take()
// empties it again after reading.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    World world;
};

// A recorder is added before its label is set; objects made inactive first avoid that gap.
Recorder* Make(World& w, const std::string& name, bool active = true, Transform* parent = nullptr) {
    auto& o = w.CreateObject(name, parent);
    o.SetActive(false);
    auto* r = AddRecorder(o, name);
    if (active) o.SetActive(true);
    return r;
}

TEST_F(Lifecycle, HookOrderAcrossCreateEnableDisableDestroy) {
    struct Case {
        const char* what;
        std::function<void(World&)> act;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"create active", [](World& w) { Make(w, "a"); }, {"a.created", "a.enabled"}},
        {"create inactive, then activate",
         [](World& w) {
             auto* r = Make(w, "a", false);
             Journal().push_back("--");
             r->object().SetActive(true);
         },
         {"--", "a.created", "a.enabled"}},
        {"disabled component still gets onCreated",
         [](World& w) {
             auto& o = w.CreateObject("a");
             o.SetActive(false);
             auto* r = AddRecorder(o, "a");
             // onCreated follows the object's activation and onEnabled the component's own switch,
             // so the two expected entries come from the two different calls below.
             r->SetEnabled(false);
             o.SetActive(true);
             r->SetEnabled(true);
         },
         {"a.created", "a.enabled"}},
        {"deactivate parent disables children, parent first",
         [](World& w) {
             auto* p = Make(w, "p");
             Make(w, "c", true, &p->transform());
             Journal().clear();
             p->object().SetActive(false);
         },
         {"p.disabled", "c.disabled"}},
        {"inactive child stays quiet when the parent activates",
         [](World& w) {
             auto* p = Make(w, "p", false);
             Make(w, "c", false, &p->transform());
             p->object().SetActive(true);
         },
         {"p.created", "p.enabled"}},
        {"destroy: all onDisabled, then all onDestroyed",
         [](World& w) {
             auto* p = Make(w, "p");
             Make(w, "c", true, &p->transform());
             Journal().clear();
             w.Destroy(p->object());
         },
         {"p.disabled", "c.disabled", "p.destroyed", "c.destroyed"}},
        {"never-active object: no onDestroyed",
         [](World& w) {
             auto* r = Make(w, "a", false);
             // onDestroyed pairs with onCreated: the object never became active, so neither runs.
             w.Destroy(r->object());
         },
         {}},
        {"disabled component on destroy: onDestroyed only",
         [](World& w) {
             auto* r = Make(w, "a");
             r->SetEnabled(false);
             Journal().clear();
             // Destroys the component, not the object. Its a.disabled was written by
             // SetEnabled(false) and cleared away, so a second one would show here.
             w.Destroy(*r);
         },
         {"a.destroyed"}},
    };
    for (auto& c : cases) {
        World w;
        // Cleared once more because the previous case's World was torn down at the end of its
        // pass, after Take(), and anything written then would count against this case.
        Journal().clear();
        c.act(w);
        EXPECT_EQ(Take(), c.expected) << c.what;
    }
}

TEST_F(Lifecycle, FirstFrameRunsOnceBeforeFirstFrameHook) {
    auto* r = Make(world, "a");
    Take();
    world.StepFrames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.first", "a.frame", "a.frame"}));
    // Disabled for one whole step: that step writes no a.frame, and enabling again brings
    // a.enabled but no second a.first.
    r->SetEnabled(false);
    world.Step(1 / 60.f);
    r->SetEnabled(true);
    world.Step(1 / 60.f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.disabled", "a.enabled", "a.frame"}));
}

TEST_F(Lifecycle, SceneStyleActivationRunsHooksObjectByObject) {
    Scene& scene = world.CreateScene("Level", 1, /*live=*/false);
    auto& a = world.CreateObjectIn(scene, "a");
    AddRecorder(a, "a1");
    AddRecorder(a, "a2");
    // b names no scene and follows its parent into the one that is not live. In a live scene its
    // hooks would run at once and the Journal below would not be empty.
    auto& b = world.CreateObject("b", &a.transform());
    AddRecorder(b, "b");
    EXPECT_TRUE(Take().empty()) << "a scene that is not live gives no hooks";
    EXPECT_EQ(world.FindFirst<Recorder>(), nullptr) << "nor is it searched";
    world.ActivateScene(scene);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a1.created", "a1.enabled", "a2.created", "a2.enabled",
                                                "b.created", "b.enabled"}));
    world.Step(1 / 60.f);
    // Unlike created and enabled, which come in pairs per component, first runs for all three
    // components before any frame entry.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a1.first", "a2.first", "b.first", "a1.frame", "a2.frame",
                                                "b.frame"}));
}

TEST_F(Lifecycle, ChangesInsideHooksAreSafe) {
    // onCreated deactivates its own object: onEnabled must not follow.
    auto& o = world.CreateObject("self-off");
    o.SetActive(false);
    auto* r = AddRecorder(o, "s");
    r->onHook = [](Recorder& me, const std::string& hook) {
        if (hook == "created") me.object().SetActive(false);
    };
    o.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.created"}));

    // onFrame destroys another object and creates a new one.
    auto* victim = Make(world, "victim");
    auto* killer = Make(world, "killer");
    killer->onHook = [&](Recorder&, const std::string& hook) {
        // Setting victim to null makes this a one-time act; later frames must not touch the
        // destroyed recorder or spawn again.
        if (hook == "frame" && victim) {
            world.Destroy(victim->object());
            victim = nullptr;
            Make(world, "spawn");
        }
    };
    // The second frame gives the object spawned during the first one time to get its own first
    // hook.
    world.StepFrames(2);
    auto j = Take();
    EXPECT_NE(std::find(j.begin(), j.end(), "victim.destroyed"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "spawn.first"), j.end());

    // Destroying an object inside its own onDisabled is a no-op, not a crash.
    auto* d = Make(world, "dd");
    d->onHook = [&](Recorder& me, const std::string& hook) {
        if (hook == "disabled") world.Destroy(me.object());
    };
    d->object().SetActive(false);
    world.Step(1 / 60.f);
    // By the end of the step the object is gone. It had been made inactive, so only a search with
    // Include::Inactive can tell gone from merely skipped.
    EXPECT_EQ(world.FindObject("dd", Include::Inactive), nullptr);
}

TEST_F(Lifecycle, HandlesReadEmptyRightAfterDestroy) {
    auto* r = Make(world, "a");
    ComponentRef<Recorder> cref(r);
    ObjectRef oref(&r->object());
    ASSERT_TRUE(cref && oref);
    world.Destroy(r->object());
    EXPECT_FALSE(cref);
    EXPECT_FALSE(oref);
    EXPECT_EQ(world.FindFirst<Recorder>(Include::Inactive), nullptr);
    world.Step(1 / 60.f);
    auto* r2 = Make(world, "b");  // reuses the slot with a new generation
    // The new recorder may sit where the old one did, yet the old handle stays empty; coming alive
    // again would hand its holder the wrong object.
    EXPECT_FALSE(cref);
    EXPECT_EQ(ComponentRef<Recorder>(r2).get(), r2);
}

TEST_F(Lifecycle, SearchOrderActiveSceneThenOthersThenPersistent) {
    // Objects are created in a different order from the expected result: persist first, then
    // other, then the two in the active scene. Creation order therefore cannot pass for search
    // order.
    auto* p = Make(world, "persist");
    world.MakePersistent(p->object());
    Scene& other = world.CreateScene("Other", 2);
    auto& o = world.CreateObjectIn(other, "other");
    o.SetActive(false);
    AddRecorder(o, "other");
    auto* act = Make(world, "active");
    auto* off = Make(world, "off", false);
    auto all = world.FindAll<Recorder>(Include::Inactive);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], act);
    EXPECT_EQ(all[1], off);
    EXPECT_EQ(all[2]->label, "other");
    EXPECT_EQ(all[3], p);
    EXPECT_EQ(world.FindAll<Recorder>().size(), 2u);
    EXPECT_EQ(p->object().scene().name(), "Persistent");
    EXPECT_EQ(p->object().scene().buildIndex(), -1);
}

TEST(Event, HandlersRunInOrderAndMayUnsubscribeDuringTheCall) {
    Event<int> e;
    std::vector<std::string> seen;
    Subscription second;
    auto first = e.Subscribe([&](int v) {
        seen.push_back("a" + std::to_string(v));
        // Drops the second handler while Invoke(1) is still running. It had not been reached yet,
        // so b1 never appears, and neither does b2.
        second.Reset();
    });
    second = e.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2"}));
    first.Reset();
    e.Invoke(3);
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace

namespace {

TEST_F(Lifecycle, SceneActivationListenersSeeTheLiveSceneBeforeAnyHook) {
    static World* watched = nullptr;
    static bool added = false;
    // The listener is registered with the World class rather than one World, and nothing here
    // removes it. Registering it once keeps a repeated run in the same process from journaling
    // each line twice; watched switches it on and off.
    if (!added) {
        added = true;
        World::AddSceneActivationListener([](Scene& scene) {
            if (!watched) return;
            Journal().push_back("listener:" + scene.name() + (scene.isLive() ? ":live" : ""));
            // What it sees of the scene's objects: there, active, not yet created.
            for (SceneObject* r : scene.roots())
                Journal().push_back("sees:" + r->name() + (r->activeInHierarchy() ? ":active" : ""));
        });
    }
    watched = &world;
    Scene& next = world.CreateScene("Next", 1, false);
    for (const char* name : {"a", "b"}) {
        auto& o = world.CreateObjectIn(next, name);
        AddRecorder(o, name);
    }
    world.ActivateScene(next);
    // Reset before the fixture's World goes, or scenes activated by later tests would add listener
    // lines to their Journal.
    watched = nullptr;
    EXPECT_EQ(Take(), (std::vector<std::string>{"listener:Next:live", "sees:a:active", "sees:b:active",
                                                "a.created", "a.enabled", "b.created", "b.enabled"}));
}

}  // namespace
