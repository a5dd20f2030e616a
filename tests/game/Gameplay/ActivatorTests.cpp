/*
 * Exercises three components that switch scene objects on or off: one at once, one with a delay
 * that holds back its on-list but not its off-list, and one that brings on its own children after
 * a wait. Zone entries, start flags and direct calls set them going, and the world is then stepped
 * to just before and just after a deadline. The delayed tests mostly share a room with two
 * switched-off children and count how many are on.
 */
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/Gameplay/AdvancedObjectActivator.h"
#include "game/Gameplay/DelayedObjectActivator.h"
#include "game/Gameplay/ObjectActivator.h"
#include "tests/game/StoryScene.h"

using namespace Brevmoor::Gameplay;
using StoryTest::kFrame;

namespace {

class ActivatorTest : public StoryTest::StoryScene {
protected:
    Engine::SceneObject& Prop(const std::string& name, bool active) {
        auto& o = world.CreateObject(name);
        o.SetActive(active);
        return o;
    }
};

TEST_F(ActivatorTest, ObjectActivatorSwitchesOnForThePlayerOnly) {
    struct Case {
        bool activateOnce;
        int timesOn;  // of three player entries, how many switch the prop on
    };
    // With activateOnce the first entry uses the activator up, so entries two and three leave the
    // prop off and the count is 1. Without it each entry switches the prop on again, giving 3.
    for (Case c : {Case{true, 1}, Case{false, 3}}) {
        SCOPED_TRACE(c.activateOnce);
        auto& prop = Prop("Lamp", false);
        auto* a = world.CreateObject("Zone").AddComponent<ObjectActivator>();
        // The null comes first, so the prop is reached only if empty entries are skipped and don't
        // end the loop.
        a->objectsToActivate = {nullptr, &prop};
        a->activateOnce = c.activateOnce;
        // A stranger must not use up the single activation, or the player's first entry below
        // would find it spent.
        a->onZoneEnter(Stranger());
        EXPECT_FALSE(prop.activeSelf());
        EXPECT_FALSE(a->HasActivated());
        int on = 0;
        for (int i = 0; i < 3; ++i) {
            prop.SetActive(false);
            a->onZoneEnter(Player());
            on += prop.activeSelf();
        }
        EXPECT_EQ(on, c.timesOn);
        EXPECT_TRUE(a->HasActivated());
    }
}

TEST_F(ActivatorTest, AdvancedActivatorDelaysEachListOnItsOwn) {
    auto& shown = Prop("Shown", false);
    auto& hidden = Prop("Hidden", true);
    auto& o = world.CreateObject("Stage");
    // The fields are set before the object goes active, because activateOnStart is acted on in its
    // first frame.
    o.SetActive(false);
    auto* a = o.AddComponent<AdvancedObjectActivator>();
    a->objectsToActivate = {&shown};
    a->objectsToDeactivate = {&hidden, nullptr};
    a->activateDelay = 2.f;
    a->activateOnStart = true;
    a->debugMode = true;
    o.SetActive(true);
    world.Step(kFrame);  // first frame: the run starts, the off-list goes at once
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_FALSE(shown.activeSelf());
    // 1.95 s stays short of the 2 s delay, and the next 0.1 s carries the total to 2.05 s, so the
    // switch has to fall in that gap.
    world.StepSeconds(1.95, kFrame);
    EXPECT_FALSE(shown.activeSelf());
    world.StepSeconds(0.1, kFrame);
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "AdvancedObjectActivator: Starting activation sequence",
                                  "AdvancedObjectActivator: Deactivated Hidden",
                                  "AdvancedObjectActivator: Activated Shown",
                              }));
}

TEST_F(ActivatorTest, AdvancedActivatorRunsOnceUntilForcedOrReset) {
    auto& prop = Prop("Prop", false);
    auto* a = world.CreateObject("Stage").AddComponent<AdvancedObjectActivator>();
    a->objectsToActivate = {&prop};
    a->activateOnTrigger = true;
    a->onZoneEnter(Stranger());
    EXPECT_FALSE(a->IsActivated());
    a->onZoneEnter(Player());  // no delay: switched on inside the call
    EXPECT_TRUE(prop.activeSelf());
    prop.SetActive(false);
    // The one run is spent, so this call does nothing; ForceActivate below gets past that without
    // a reset.
    a->ActivateObjectsWithDelay();
    EXPECT_FALSE(prop.activeSelf());
    // Called by name through the registry, so this also fails if the method is no longer
    // registered there.
    ASSERT_TRUE(Engine::Registry::Call(*a, "ForceActivate", {}));
    EXPECT_TRUE(prop.activeSelf());
    prop.SetActive(false);
    a->ResetActivator();
    a->onZoneEnter(Player());
    EXPECT_TRUE(prop.activeSelf());
    a->onZoneExit(Player());
    EXPECT_TRUE(log.Messages().empty());  // quiet outside debug mode

    // Empty lists still count as a run.
    auto* empty = world.CreateObject("Empty").AddComponent<AdvancedObjectActivator>();
    empty->debugMode = true;
    empty->ActivateObjectsWithDelay();
    empty->ActivateObjectsWithDelay();
    EXPECT_TRUE(empty->IsActivated());
    // Two calls, one start line: the second was turned away although the first had nothing to
    // switch.
    EXPECT_EQ(log.Count("AdvancedObjectActivator: Starting activation sequence"), 1);

    empty->activateOnTrigger = true;
    empty->onZoneExit(Player());
    EXPECT_EQ(log.Messages().back(), "AdvancedObjectActivator: Player exited trigger - Player");
}

class DelayedTest : public ActivatorTest {
protected:
    DelayedObjectActivator* Create(float delay, bool cancelOnDisable = true) {
        auto& o = world.CreateObject("Room");
        for (const char* n : {"Chair", "Table"})
            world.CreateObject(n, &o.transform()).SetActive(false);
        auto* a = o.AddComponent<DelayedObjectActivator>();
        a->delay = delay;
        a->cancelOnDisable = cancelOnDisable;
        return a;
    }
    // Counts activeSelf, each child's own flag, so the result doesn't depend on whether the room
    // itself is active.
    int ChildrenOn(DelayedObjectActivator* a) {
        int on = 0;
        auto& t = a->transform();
        for (int i = 0; i < t.childCount(); ++i)
            on += t.GetChild(i)->object().activeSelf();
        return on;
    }
    void ChildrenOff(DelayedObjectActivator* a) {
        auto& t = a->transform();
        for (int i = 0; i < t.childCount(); ++i)
            t.GetChild(i)->object().SetActive(false);
    }
};

TEST_F(DelayedTest, ChildrenComeOnAfterTheDelayOnceEvenWhenAskedTwice) {
    auto* a = Create(1.f);
    a->ActivateWithDelay();
    world.StepSeconds(0.5, kFrame);
    // Asked again at 0.5 s, the wait keeps its first deadline: at 0.95 s nothing is on, at 1.05 s
    // both are. A restarted wait would have run until 1.5 s.
    a->ActivateWithDelay();
    EXPECT_TRUE(a->IsActivating());
    world.StepSeconds(0.45, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    world.StepSeconds(0.1, kFrame);
    EXPECT_EQ(ChildrenOn(a), 2);
    EXPECT_TRUE(a->HasActivated());
    EXPECT_FALSE(a->IsActivating());
    ChildrenOff(a);
    a->ActivateWithDelay();
    world.StepSeconds(2.0, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
}

TEST_F(DelayedTest, ZeroDelayStillWaitsForALaterFrame) {
    auto* a = Create(0.f);
    world.Step(kFrame);
    a->ActivateWithDelay();
    EXPECT_EQ(ChildrenOn(a), 0);
    world.Step(kFrame);
    EXPECT_EQ(ChildrenOn(a), 2);
}

TEST_F(DelayedTest, DisablingCancelsAPendingActivation) {
    auto* a = Create(1.f);
    a->ActivateWithDelay();
    world.StepSeconds(0.5, kFrame);
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsActivating());
    a->SetEnabled(true);
    // 0.5 s before the disabling plus 1 s after it passes the old deadline, so a wait that had
    // been kept or merely paused would show here.
    world.StepSeconds(1.0, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    a->ActivateWithDelay();  // a new wait from now
    world.StepSeconds(0.95, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    world.StepSeconds(0.1, kFrame);
    EXPECT_EQ(ChildrenOn(a), 2);
}

TEST_F(DelayedTest, WithoutCancelOnDisableAStoppedWaitBlocksUntilReset) {
    auto* a = Create(1.f, false);
    a->ActivateWithDelay();
    a->object().SetActive(false);  // stops its Routines
    a->object().SetActive(true);
    world.StepSeconds(1.5, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    // The routine is gone but the activating flag remains, so the next request is taken for a
    // repeat and ignored. ResetActivator clears the way for a new wait.
    EXPECT_TRUE(a->IsActivating());
    a->ActivateWithDelay();
    world.StepSeconds(1.5, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    a->ResetActivator();
    a->ActivateWithDelay();
    world.StepSeconds(1.05, kFrame);
    EXPECT_EQ(ChildrenOn(a), 2);
}

TEST_F(DelayedTest, ImmediateActivationLeavesThePendingWaitRunning) {
    auto* a = Create(1.f);
    // Repeats are allowed here, so the pending wait can switch the children on a second time; its
    // 1 s deadline falls within 0.3 + 0.8 = 1.1 s.
    a->oneTimeOnly = false;
    a->ActivateWithDelay();
    world.StepSeconds(0.3, kFrame);
    a->ActivateImmediately();
    EXPECT_EQ(ChildrenOn(a), 2);
    ChildrenOff(a);
    world.StepSeconds(0.8, kFrame);
    EXPECT_EQ(ChildrenOn(a), 2);  // the old wait ended and switched them on again
}

TEST_F(DelayedTest, StartsOnItsFirstFrameAndResetCancels) {
    auto& o = world.CreateObject("Room");
    o.SetActive(false);
    world.CreateObject("Chair", &o.transform()).SetActive(false);
    auto* a = o.AddComponent<DelayedObjectActivator>();
    a->activateOnStart = true;
    o.SetActive(true);
    world.Step(kFrame);
    EXPECT_TRUE(a->IsActivating());
    // Comes while the wait is pending, so it has to end the wait as well as clear the activating
    // state.
    a->ResetActivator();
    world.StepSeconds(1.5, kFrame);
    EXPECT_EQ(ChildrenOn(a), 0);
    EXPECT_FALSE(a->IsActivating());
}

}  // namespace
