/*
 * Checks how the player interactor picks its target and passes a use on to it, in both of its
 * modes. In ray mode it casts from the main camera on each step, and the first collider hit
 * decides the target. In collector mode it finds a DetectionCollector and follows that one's
 * target-changed events. Both modes end in CurrentTarget, OnTargetChanged and TryInteract, so the
 * tests read the target by object name, log the events and count the calls a Probe receives.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "game/Interaction/PickupItem.h"
#include "game/Interaction/PlaceSpot.h"
#include "tests/game/Interaction/InteractionFixture.h"

using namespace InteractionTest;
using Engine::Vec3;

namespace {

/// A main camera at the origin looking along +z, and an interactor in ray mode aiming with it.
struct RayRig {
    Engine::World world;
    Engine::Camera* camera = nullptr;
    PlayerInteractor* interactor = nullptr;

    explicit RayRig(bool withCamera = true) {
        if (withCamera) {
            auto& eye = world.CreateObject("Eye");
            eye.SetTag("MainCamera");
            camera = eye.AddComponent<Engine::Camera>();
        }
        auto& player = world.CreateObject("Player");
        // useDetectionCollector defaults to true, so the object stays inactive until the field is
        // cleared; otherwise the interactor would wake in collector mode and look for a collector.
        player.SetActive(false);
        interactor = player.AddComponent<PlayerInteractor>();
        interactor->useDetectionCollector = false;
        player.SetActive(true);
    }
};

// Each case builds its scene in front of the camera, and one step casts the ray. The tag is tested
// on the collider that was hit, while the interactable may sit on that object or on a parent.
TEST(PlayerInteractorRay, TargetIsTheTaggedInteractableTheRayHitsFirst) {
    constexpr int kOtherLayer = 9;
    struct Case {
        const char* name;
        std::function<void(Engine::World&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"tagged item in reach",
         [](Engine::World& w) {
             Item(w, "Key", {0, 0, 2});
         },
         "Key"},
        {"item beyond interactDistance",
         [](Engine::World& w) {
             // The box is 0.4 deep, so its near face lies at 3.3, beyond the default
             // interactDistance of 3. At z = 2 the face is at 1.8, well in reach.
             Item(w, "Key", {0, 0, 3.5f});
         },
         "none"},
        {"untagged wall in front of the item",
         [](Engine::World& w) {
             // The wall's face at 0.95 comes before the key's at 1.8. The ray ends at the first
             // hit even when that has no tag; it does not search on for a tagged one.
             Box(w, "Wall", {0, 0, 1}, Vec3(2, 2, 0.1f));
             Item(w, "Key", {0, 0, 2});
         },
         "none"},
        {"untagged trigger volume in front stops the ray",
         [](Engine::World& w) {
             Box(w, "Zone", {0, 0, 1}, Vec3(2, 2, 0.1f), true);
             Item(w, "Key", {0, 0, 2});
         },
         "none"},
        {"a tagged trigger volume is a target",
         [](Engine::World& w) {
             auto& key = Item(w, "Key", {0, 0, 2});
             key.object().GetComponent<Engine::BoxCollider>()->SetIsTrigger(true);
         },
         "Key"},
        {"tagged collider without an interactable on it or above",
         [](Engine::World& w) {
             Box(w, "Crate", {0, 0, 2}).object().SetTag("Pickupitem");
         },
         "none"},
        {"tagged child collider of an interactable parent",
         [](Engine::World& w) {
             // The drawer has the Probe but no collider, the handle the tagged collider but no
             // Probe. The hit on the handle leads up to the parent, so the target is named
             // "Drawer".
             auto& drawer = w.CreateObject("Drawer");
             drawer.AddComponent<Probe>();
             auto& handle = w.CreateObject("Handle", &drawer.transform());
             handle.transform().SetPosition({0, 0, 2});
             handle.SetTag("Pickupitem");
             handle.AddComponent<Engine::BoxCollider>()->SetSize(Vec3(0.4f));
         },
         "Drawer"},
        {"item on a layer outside the mask",
         [](Engine::World& w) {
             Item(w, "Key", {0, 0, 2}).object().SetLayer(kOtherLayer);
         },
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayRig rig;
        // All layers but 9. The mask applies in each case, but just the last one puts its item on
        // that layer.
        rig.interactor->interactableMask = ~(1 << kOtherLayer);
        c.build(rig.world);
        rig.world.Step(kStep);
        EXPECT_EQ(NameOf(rig.interactor->CurrentTarget()), c.expected);
    }
}

// The events in order are A, B, none, then A again and none once A is destroyed: five in all.
// Going straight from A to B announces no "none" in between.
TEST(PlayerInteractorRay, RaisesTheEventOncePerChangeAndInteractsWithTheTarget) {
    RayRig rig;
    // A lies ahead on +z and B on +x, so a yaw of 0 aims at A, 90 at B and 180 at neither.
    auto& a = Item(rig.world, "A", {0, 0, 2});
    auto& b = Item(rig.world, "B", {2, 0, 0});
    TargetLog events;
    events.Follow(rig.interactor->OnTargetChanged);
    Engine::Transform& eye = rig.camera->transform();

    rig.interactor->TryInteract();  // no target: nothing
    Frames(rig.world, 3);           // on A for three frames: one event
    eye.SetEulerAngles({0, 90, 0});
    Frames(rig.world, 2);  // straight from A to B
    eye.SetEulerAngles({0, 180, 0});
    Frames(rig.world, 2);  // away
    EXPECT_EQ(events.seen, (std::vector<std::string>{"A", "B", "none"}));

    eye.SetEulerAngles({0, 0, 0});
    rig.world.Step(kStep);
    rig.interactor->TryInteract();
    // One call, although TryInteract also ran before there was a target: that earlier call reached
    // nobody.
    EXPECT_EQ(a.interactions, 1);
    EXPECT_EQ(a.lastInteractor, rig.interactor);
    EXPECT_EQ(b.interactions, 0);

    // A destroyed target reads as none at once, and losing it is still announced.
    rig.world.Destroy(a.object());
    EXPECT_EQ(rig.interactor->CurrentTarget(), nullptr);
    rig.interactor->TryInteract();
    // CurrentTarget already reads as none, but the event waits for the step in which the
    // interactor compares its target again.
    rig.world.Step(kStep);
    EXPECT_EQ(events.seen.back(), "none");
    EXPECT_EQ(events.seen.size(), 5u);
}

TEST(PlayerInteractorRay, WithoutACameraThereIsNeverATarget) {
    RayRig rig(false);
    Item(rig.world, "Key", {0, 0, 2});
    Frames(rig.world, 2);
    EXPECT_EQ(rig.interactor->CurrentTarget(), nullptr);
}

// The camera's children are searched first, inactive ones included, and a find there logs nothing.
// The search of the whole scene is the fallback: it takes active collectors alone and logs either
// the name it found or that there was none.
TEST(PlayerInteractorCollector, FindsItsCollectorUnderTheCameraOrInTheScene) {
    const std::string kLine = "[PlayerInteractor] DetectionCollector найден в сцене: ";
    struct Case {
        const char* name;
        bool underCamera, collectorActive, elsewhere;
        const char* expectedCollector;  // object name, nullptr for none
        const char* logged;             // nullptr: nothing logged
    };
    const Case cases[] = {
        {"under the camera, inactive", true, false, false, "Collector", nullptr},
        {"elsewhere in the scene", false, true, true, "Collector", "Collector"},
        {"only an inactive one elsewhere", false, false, true, nullptr, "не найден"},
        {"none at all", false, true, false, nullptr, "не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        Engine::LogCapture log;
        auto& eye = w.CreateObject("Eye");
        eye.SetTag("MainCamera");
        eye.AddComponent<Engine::Camera>();
        if (c.underCamera || c.elsewhere) {
            auto& co = Collector(w).object();
            // Collector() builds an active object at the root; parenting it and setting its state
            // must come before the interactor is added, because the lookup runs as that component
            // is added.
            if (c.underCamera) co.transform().SetParent(&eye.transform());
            co.SetActive(c.collectorActive);
        }
        auto* interactor = w.CreateObject("Player").AddComponent<PlayerInteractor>();
        auto* found = interactor->detectionCollector.get();
        EXPECT_EQ(found ? found->object().name() : "none",
                  c.expectedCollector ? c.expectedCollector : std::string("none"));
        // Comparing the whole message list also shows that no second line was logged.
        EXPECT_EQ(log.Messages(),
                  c.logged ? std::vector<std::string>{kLine + c.logged} : std::vector<std::string>{});
    }
}

// The interactor hears the collector's events just while it is enabled, so a change announced in
// between passes it by, and enabling it again does not by itself clear the old target.
TEST(PlayerInteractorCollector, FollowsTheCollectorWhileEnabled) {
    Engine::World w;
    auto& collector = Collector(w);
    auto& key = Item(w, "Key", {0, 0, 2});
    auto* interactor = w.CreateObject("Player").AddComponent<PlayerInteractor>();
    ASSERT_EQ(interactor->detectionCollector.get(), &collector);
    TargetLog events;
    events.Follow(interactor->OnTargetChanged);

    Frames(w, 6);  // the volume fills, then the next pass chooses
    EXPECT_EQ(interactor->CurrentTarget(), &key);

    // Disabled, it stops following but keeps its target.
    interactor->SetEnabled(false);
    collector.SetEnabled(false);  // announces none
    EXPECT_EQ(interactor->CurrentTarget(), &key);
    // The interactor is enabled first so that it is listening when the collector chooses the key
    // again. That choice equals the target it kept, so no event follows.
    interactor->SetEnabled(true);
    collector.SetEnabled(true);
    Frames(w, 6);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"Key"}));  // the re-chosen key is no change
    // With the interactor listening, the collector's "none" arrives inside this call, without a
    // step.
    collector.SetEnabled(false);
    EXPECT_EQ(interactor->CurrentTarget(), nullptr);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"Key", "none"}));
}

// The collector only drops a used item at its next pass; a tap in between finds the item's
// object switched off and must not run the item again (completing the task its checkpoint set).
TEST(PlayerInteractorCollector, ASecondTapBeforeTheNextPassDoesNothing) {
    for (bool spot : {false, true}) {
        SCOPED_TRACE(spot ? "place spot" : "pickup");
        StoryRig rig;
        // The collector must exist before the interactor is added; there is no camera here, so the
        // interactor finds it by searching the scene.
        Collector(rig.world);
        auto* interactor = rig.world.CreateObject("Player").AddComponent<PlayerInteractor>();
        // The box carries no tag: unlike the ray, the collector accepts an interactable without
        // one.
        auto& o = Box(rig.world, "Key", {0, 0, 2}).object();
        IInteractable* target = nullptr;
        if (spot) {
            auto* s = o.AddComponent<PlaceSpot>();
            s->checkpointToActivate = rig.next;
            target = s;
        } else {
            auto* p = o.AddComponent<PickupItem>();
            p->checkpointToActivate = rig.next;
            target = p;
        }
        Frames(rig.world, 6);
        ASSERT_EQ(interactor->CurrentTarget(), target);
        // The first tap completes this task and the checkpoint sets "Task of next". If the second
        // tap ran the item again, it would complete that one, and HasActiveTask would be false.
        rig.tasks->SetTask("Find the key");

        interactor->TryInteract();
        ASSERT_EQ(rig.tasks->CurrentTask(), "Task of next");
        interactor->TryInteract();
        EXPECT_TRUE(rig.tasks->HasActiveTask());
        Frames(rig.world, 6);
        EXPECT_EQ(interactor->CurrentTarget(), nullptr);
    }
}

TEST(PlayerInteractorCollector, RegisteredForScenesWithItsTarget) {
    RayRig rig;
    // The dump refers to the target by its object id, "key", not by its name, "Key".
    Item(rig.world, "Key", {0, 0, 2}).object().SetId("key");
    rig.world.Step(kStep);
    auto dump = Engine::Registry::Dump(*rig.interactor);
    EXPECT_EQ(dump["itemTag"], "Pickupitem");
    EXPECT_EQ(dump["interactDistance"], 3.f);
    // -1 has all bits set, so by default the ray can hit any layer.
    EXPECT_EQ(dump["interactableMask"], -1);
    EXPECT_EQ(dump["state"]["currentTarget"]["ref"], "key");
    // RayRig has cleared useDetectionCollector on its own interactor, so the default is read from
    // a fresh one.
    auto fresh = Engine::Registry::Create("PlayerInteractor");
    EXPECT_TRUE(static_cast<PlayerInteractor*>(fresh.get())->useDetectionCollector);
}

}  // namespace
