#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/Collider.h"

using namespace Engine;
using namespace PhysicsTest;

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

}  // namespace
