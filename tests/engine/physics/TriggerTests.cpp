#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneFile.h"

using namespace Engine;
using namespace PhysicsTest;

namespace PhysicsTest {

// A checkpoint-like volume for scene files: it arms itself in its first frame and notes, in one
// journal shared by all of them, "<label>.<hook>" with the frame number.
class HookJournal : public Component {
public:
    static std::vector<std::string>& Entries() {
        static std::vector<std::string> entries;
        return entries;
    }
    std::string label = "journal";
    bool armed = false;

    void Note(const std::string& what) {
        Entries().push_back(std::to_string(Time::frameCount()) + " " + label + "." + what);
    }
    void onFirstFrame() override {
        armed = true;
        Note("first");
    }
    void onZoneEnter(Collider& other) override {
        Note(std::string(armed ? "" : "unarmed ") + "enter:" + other.object().name());
    }
    void onZoneExit(Collider& other) override { Note("exit:" + other.object().name()); }

    static void Describe(ClassBuilder<HookJournal>& c) { c.Field("label", &HookJournal::label); }
};

}  // namespace PhysicsTest

namespace {

// Records the zone hooks its object receives, with the other collider's object name.
class ZoneRecorder : public Component {
public:
    std::vector<std::string> log;
    bool destroyOtherOnEnter = false;
    void onZoneEnter(Collider& other) override {
        log.push_back("enter:" + other.object().name());
        if (destroyOtherOnEnter) Destroy(other.object());
    }
    void onZoneStay(Collider& other) override { log.push_back("stay:" + other.object().name()); }
    void onZoneExit(Collider& other) override { log.push_back("exit:" + other.object().name()); }

    // "enter:B stay:B*3 exit:B": repeats collapsed so a sequence reads at a glance.
    std::string Sequence() const {
        std::ostringstream out;
        for (size_t i = 0; i < log.size();) {
            size_t j = i;
            while (j < log.size() && log[j] == log[i])
                ++j;
            out << (i ? " " : "") << log[i];
            if (j - i > 1) out << "*" << (j - i);
            i = j;
        }
        return out.str();
    }
};

// Moves a body 0.1 along x each fixed step with MovePosition.
class Mover : public Component {
public:
    void onPhysicsStep() override {
        auto* rb = object().GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + Vec3(0.1f, 0.f, 0.f));
    }
};

struct Rig {
    World world;
    SceneObject* zone = nullptr;   // the trigger's object
    SceneObject* other = nullptr;  // the object on the other side of the pair
    ZoneRecorder* zoneLog = nullptr;
    ZoneRecorder* otherLog = nullptr;
};

// A sphere of radius 0.5 starting at x = -3.05 that advances 0.1 per step overlaps a unit box at
// the origin from step 21 to step 40: enter, 19 stays, exit at step 41.
void StaticTriggerAndBall(Rig& r, bool kinematic) {
    r.zone = &Box(r.world, "Zone", {0, 0, 0}, Vec3(1.f), true);
    r.other = &Ball(r.world, "Ball", {-3.05f, 0, 0}, 0.5f);
    auto* rb = AddBody(*r.other, kinematic, false);
    if (kinematic)
        r.other->AddComponent<Mover>();
    else
        rb->SetVelocity({5.f, 0.f, 0.f});
}

struct TriggerCase {
    const char* name;
    std::function<void(Rig&)> setup;
    std::function<void(Rig&, int step)> act;  // before each step, numbered from 1
    std::string zoneSeq;
    std::string otherSeq;
};

const std::string kFullPass = "enter:Ball stay:Ball*19 exit:Ball";
const std::string kFullPassSeenByBall = "enter:Zone stay:Zone*19 exit:Zone";

const TriggerCase kTriggerCases[] = {
    {"static trigger, moving rigidbody", [](Rig& r) { StaticTriggerAndBall(r, false); }, nullptr, kFullPass,
     kFullPassSeenByBall},
    {"kinematic body moved through a trigger", [](Rig& r) { StaticTriggerAndBall(r, true); }, nullptr,
     kFullPass, kFullPassSeenByBall},
    {"a box on a moving body through a box trigger",
     [](Rig& r) {
         r.zone = &Box(r.world, "Zone", {0, 0, 0}, Vec3(1.f), true);
         r.other = &Box(r.world, "Ball", {-3.05f, 0, 0}, Vec3(1.f));  // named for the shared strings
         AddBody(*r.other, false, false)->SetVelocity({5.f, 0.f, 0.f});
     },
     nullptr, kFullPass, kFullPassSeenByBall},
    {"trigger on a child of a moving body meets a static item",
     [](Rig& r) {
         auto& body = Ball(r.world, "Body", {-3.05f, 0, 0}, 0.2f);
         AddBody(body, false, false)->SetVelocity({5.f, 0.f, 0.f});
         r.zone = &Ball(r.world, "Zone", {0, 0, 1.f}, 0.5f, true, &body.transform());
         r.other = &Box(r.world, "Ball", {0, 0, 1.f}, Vec3(1.f));  // the item, named for the shared strings
     },
     nullptr, kFullPass, kFullPassSeenByBall},
    {"disabled component gets nothing, the other side still does",
     [](Rig& r) {
         StaticTriggerAndBall(r, false);
         r.zoneLog = r.zone->AddComponent<ZoneRecorder>();
         r.zoneLog->SetEnabled(false);
     },
     nullptr, "", kFullPassSeenByBall},
    {"collider disabled inside ends the pair without exit; enabled again it enters afresh",
     [](Rig& r) { StaticTriggerAndBall(r, false); },
     [](Rig& r, int step) {
         if (step == 30) r.other->GetComponent<Collider>()->SetEnabled(false);
         if (step == 35) r.other->GetComponent<Collider>()->SetEnabled(true);
     },
     "enter:Ball stay:Ball*8 enter:Ball stay:Ball*5 exit:Ball",
     "enter:Zone stay:Zone*8 enter:Zone stay:Zone*5 exit:Zone"},
    {"object deactivated inside: no exit", [](Rig& r) { StaticTriggerAndBall(r, false); },
     [](Rig& r, int step) {
         if (step == 30) r.other->SetActive(false);
     },
     "enter:Ball stay:Ball*8", "enter:Zone stay:Zone*8"},
    {"object destroyed inside: no exit", [](Rig& r) { StaticTriggerAndBall(r, false); },
     [](Rig& r, int step) {
         if (step == 30) Destroy(*r.other);
     },
     "enter:Ball stay:Ball*8", "enter:Zone stay:Zone*8"},
    {"handler destroying the other side stops that pair at once",
     [](Rig& r) {
         StaticTriggerAndBall(r, false);
         r.zoneLog = r.zone->AddComponent<ZoneRecorder>();
         r.zoneLog->destroyOtherOnEnter = true;
     },
     nullptr, "enter:Ball", ""},
    {"two static colliders never pair",
     [](Rig& r) {
         r.zone = &Box(r.world, "Zone", {0, 0, 0}, Vec3(1.f), true);
         r.other = &Box(r.world, "Ball", {0.2f, 0, 0}, Vec3(1.f));
     },
     nullptr, "", ""},
};

TEST(Triggers, RecordedSequences) {
    for (const TriggerCase& c : kTriggerCases) {
        SCOPED_TRACE(c.name);
        Rig r;
        c.setup(r);
        if (!r.zoneLog) r.zoneLog = r.zone->AddComponent<ZoneRecorder>();
        if (!r.otherLog) r.otherLog = r.other->AddComponent<ZoneRecorder>();
        ComponentRef<ZoneRecorder> otherLog(r.otherLog);
        std::string otherSeq;
        for (int step = 1; step <= 60; ++step) {
            if (otherLog) otherSeq = otherLog->Sequence();  // before the act, which may destroy it
            if (c.act) c.act(r, step);
            StepPhysics(r.world, 1);
        }
        if (otherLog) otherSeq = otherLog->Sequence();
        EXPECT_EQ(r.zoneLog->Sequence(), c.zoneSeq);
        EXPECT_EQ(otherSeq, c.otherSeq);
    }
}

// The volume sits on a child of a camera that pitches relative to its body, as the player's
// detection volume does: it must follow the view, not just the body.
TEST(Triggers, VolumeOnCameraChildFollowsTheView) {
    World world;
    auto& player = Ball(world, "Player", {0, 0, 0}, 0.3f);
    AddBody(player, false, false);
    auto& camera = world.CreateObject("Camera", &player.transform());
    auto& volume = Ball(world, "Volume", {0, 0, 2.f}, 0.4f, true, &camera.transform());
    Box(world, "Item", {0, -2.f, 0}, Vec3(0.5f));
    auto* log = volume.AddComponent<ZoneRecorder>();

    StepPhysics(world, 5);
    EXPECT_EQ(log->Sequence(), "");
    camera.transform().SetLocalEulerAngles({90.f, 0.f, 0.f});  // look straight down
    StepPhysics(world, 3);
    EXPECT_EQ(log->Sequence(), "enter:Item stay:Item*2");
    camera.transform().SetLocalEulerAngles({0.f, 0.f, 0.f});
    StepPhysics(world, 1);
    EXPECT_EQ(log->Sequence(), "enter:Item stay:Item*2 exit:Item");
}

// The body's own parts never pair with each other, and a trigger whose AABB overlaps a shape it
// does not touch stays silent (the ghost list is only a broad test).
TEST(Triggers, OwnPartsAndNearMissesAreNotPairs) {
    World world;
    auto& body = Box(world, "Body", {0, 0, 0}, Vec3(1.f));
    AddBody(body, false, false);
    auto& own = Ball(world, "Own", {0, 0, 0}, 1.f, true, &body.transform());
    // A sphere of radius 1 and a unit box whose corners' AABBs overlap but whose shapes do not.
    Box(world, "Corner", {1.25f, 1.25f, 1.25f}, Vec3(1.f));
    auto* log = own.AddComponent<ZoneRecorder>();
    StepPhysics(world, 3);
    EXPECT_EQ(log->Sequence(), "");
}

// A collider on a child of a body: its own object's components and the body object's hear of
// its pairs, each once. The body object also hears of the pairs of a trigger volume below it.
TEST(Triggers, HooksReachTheObjectThatOwnsTheBody) {
    World world;
    auto& body = world.CreateObject("Player");
    body.transform().SetPosition({-3.05f, 0, 0});
    AddBody(body, false, false)->SetVelocity({5.f, 0.f, 0.f});
    auto& capsule = Ball(world, "Capsule", {0, 0, 0}, 0.5f, false, &body.transform());
    auto& volume = Ball(world, "Volume", {0, 0, 3.f}, 0.5f, true, &body.transform());
    auto& zone = Box(world, "Zone", {0, 0, 0}, Vec3(1.f), true);
    auto& item = Box(world, "Item", {2.5f, 0, 3.f}, Vec3(1.f));
    auto* bodyLog = body.AddComponent<ZoneRecorder>();
    auto* capsuleLog = capsule.AddComponent<ZoneRecorder>();
    auto* volumeLog = volume.AddComponent<ZoneRecorder>();
    auto* zoneLog = zone.AddComponent<ZoneRecorder>();
    auto* itemLog = item.AddComponent<ZoneRecorder>();
    StepPhysics(world, 80);
    EXPECT_EQ(capsuleLog->Sequence(), "enter:Zone stay:Zone*19 exit:Zone");
    EXPECT_EQ(volumeLog->Sequence(), "enter:Item stay:Item*19 exit:Item");
    EXPECT_EQ(bodyLog->Sequence(), "enter:Zone stay:Zone*19 exit:Zone enter:Item stay:Item*19 exit:Item");
    // The other side names the collider, not the body's object.
    EXPECT_EQ(zoneLog->Sequence(), "enter:Capsule stay:Capsule*19 exit:Capsule");
    EXPECT_EQ(itemLog->Sequence(), "enter:Volume stay:Volume*19 exit:Volume");
}

// A player standing inside a checkpoint's volume when the scene activates: the volume's first
// frame (where it arms itself) comes before the enter, even when the first frame holds fixed steps.
// The player's capsule is a child of its body, so the player's object hears of the pair too.
TEST(Triggers, FirstFrameComesBeforeTheFirstEnterOfASceneLoadedInside) {
    constexpr const char* kScene = R"({ "objects": [
      { "name": "Floor", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "name": "Checkpoint", "position": [0, 1, 0],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3] },
                        { "type": "HookJournal", "label": "checkpoint" } ] },
      { "name": "Player", "tag": "Player", "position": [0, 0.9, 0],
        "components": [ { "type": "Rigidbody", "mass": 70, "freezeRotation": true },
                        { "type": "HookJournal", "label": "player" } ],
        "children": [ { "name": "Body",
          "components": [ { "type": "CapsuleCollider", "radius": 0.3, "height": 1.8 } ] } ] } ] })";
    HookJournal::Entries().clear();
    World world;
    SceneLoadResult built = BuildSceneFromText(world, kScene, "scenes/Checkpoint.json", "Checkpoint", 0);
    ASSERT_TRUE(built.ok()) << built.errors.front().ToString();
    world.ActivateScene(*built.scene);
    world.SetActiveScene(*built.scene);
    world.Step(1.f / 30.f);  // one fixed step inside the first frame
    world.Step(1.f / 30.f);
    const std::vector<std::string> expected = {"1 checkpoint.first", "1 player.first",
                                               "1 checkpoint.enter:Body", "1 player.enter:Checkpoint"};
    EXPECT_EQ(HookJournal::Entries(), expected);

    // Walked out, the player leaves the volume; the floor holds it up meanwhile.
    world.FindObject("Player")->GetComponent<Rigidbody>()->SetPosition({5.f, 0.9f, 0});
    world.Step(1.f / 30.f);
    EXPECT_EQ(HookJournal::Entries().size(), 6u);
    EXPECT_EQ(HookJournal::Entries()[4], "3 checkpoint.exit:Body");
    EXPECT_EQ(HookJournal::Entries()[5], "3 player.exit:Checkpoint");
    EXPECT_NEAR(world.FindObject("Player")->transform().position().y, 0.9f, 0.05f);
}

}  // namespace

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterTriggerTestClasses() {
    Engine::Registry::Add<PhysicsTest::HookJournal>();
}
}  // namespace Tests
