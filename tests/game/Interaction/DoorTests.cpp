#include <string>

#include "engine/core/Reflect.h"
#include "game/Interaction/Door.h"
#include "tests/game/Interaction/InteractionFixture.h"

using Brevmoor::Interaction::Door;
using InteractionTest::Frames;

namespace {

constexpr float kFrame = 0.05f;  // a swing of 0.5 s takes ten frames

/// A door whose leaf (a child) turns; stepped once so the frame time is known to the first step.
struct DoorRig {
    Engine::World world;
    Engine::SceneObject* leaf = nullptr;
    Door* door = nullptr;
    explicit DoorRig(float duration = 0.5f) {
        auto& o = world.CreateObject("Door");
        leaf = &world.CreateObject("Leaf", &o.transform());
        leaf->transform().SetLocalEulerAngles({5, 0, 0});  // tilted: only y turns
        door = o.AddComponent<Door>();
        door->doorPivot = leaf;
        door->duration = duration;
        world.Step(kFrame);
    }
    float Yaw() const { return Engine::Math::WrapAngle(leaf->transform().localEulerAngles().y); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Step(kFrame);
    }
};

TEST(DoorTest, SwingsLinearlyAndItsStateChangesAsTheSwingStarts) {
    DoorRig rig;
    rig.door->Interact(nullptr);
    EXPECT_TRUE(rig.door->IsOpen());
    EXPECT_NEAR(rig.Yaw(), 9.f, 1e-3f);  // the first step runs inside the call
    rig.Step(4);
    EXPECT_NEAR(rig.Yaw(), 45.f, 1e-3f);
    rig.Step(6);
    EXPECT_FLOAT_EQ(rig.Yaw(), 90.f);
    EXPECT_NEAR(rig.leaf->transform().localEulerAngles().x, 5.f, 1e-3f);
    EXPECT_EQ(rig.door->object().transform().localEulerAngles(), Engine::Vec3(0.f));

    rig.door->Interact(nullptr);
    EXPECT_FALSE(rig.door->IsOpen());
    rig.Step(10);
    EXPECT_NEAR(rig.Yaw(), 0.f, 1e-3f);
    EXPECT_EQ(rig.door->Prompt(), "Open/Close");
}

TEST(DoorTest, ReversedMidSwingItTurnsBackFromWhereItIs) {
    DoorRig rig;
    rig.door->Interact(nullptr);
    rig.Step(4);
    ASSERT_NEAR(rig.Yaw(), 45.f, 1e-3f);
    rig.door->Interact(nullptr);  // halfway open: back towards closed, no jump to fully open
    EXPECT_FALSE(rig.door->IsOpen());
    EXPECT_NEAR(rig.Yaw(), 40.5f, 1e-3f);
    rig.Step(4);
    EXPECT_NEAR(rig.Yaw(), 22.5f, 1e-3f);
    rig.Step(6);
    EXPECT_NEAR(rig.Yaw(), 0.f, 1e-3f);

    rig.door->Interact(nullptr);  // a new swing after a finished one starts from its nominal angle
    EXPECT_NEAR(rig.Yaw(), 9.f, 1e-3f);
}

TEST(DoorTest, WithoutADurationItGoesStraightToItsEndAngle) {
    for (float duration : {0.f, -1.f}) {
        SCOPED_TRACE(duration);
        DoorRig rig(duration);
        rig.door->Interact(nullptr);
        EXPECT_TRUE(rig.door->IsOpen());
        EXPECT_FLOAT_EQ(rig.Yaw(), 90.f);
        rig.Step();
        rig.door->Interact(nullptr);
        EXPECT_FALSE(rig.door->IsOpen());
        EXPECT_NEAR(rig.Yaw(), 0.f, 1e-4f);
    }
}

TEST(DoorTest, TurnsItsOwnObjectWithoutAPivotAndShowsItsStateInDump) {
    Engine::World w;
    auto* door = w.CreateObject("Door").AddComponent<Door>();
    door->openAngle = -80.f;
    w.Step(kFrame);
    door->Interact(nullptr);
    auto dump = Engine::Registry::Dump(*door);
    EXPECT_EQ(dump["state"]["isOpen"], true);
    EXPECT_EQ(dump["state"]["animationRoutine"], true);
    Frames(w, 40);
    EXPECT_NEAR(Engine::Math::WrapAngle(door->transform().localEulerAngles().y), -80.f, 1e-3f);
    EXPECT_EQ(Engine::Registry::Dump(*door)["state"]["animationRoutine"], false);
}

}  // namespace
