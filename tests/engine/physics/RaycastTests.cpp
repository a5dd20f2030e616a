/*
 * Casts rays through small hand-built worlds and checks which collider answers, how far away it is
 * and with what normal. The fixture lays boxes out along +z, and a table of cases varies origin,
 * length, layer mask and trigger handling over that one layout. Further tests move a body, disable
 * a collider, pass degenerate input and switch between two worlds. The Physics calls take no
 * world: they act on the current one, so the order in which worlds are built or made current
 * decides what a ray can hit.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PhysicsFixture.h"
#include "engine/physics/Physics.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Layers are bit positions: a mask selects one with 1 << layer, so a mask for the item layer is 1
// << 8.
constexpr int kItemLayer = 8;
constexpr int kPartA = 9;
constexpr int kPartB = 10;

// Along +z from the origin: an IgnoreRaycast box at 2, a trigger at 3, a box at 5, a box on the
// item layer at 8, and a body at 12 whose two parts (at 12 and 14) sit on layers of their own.
class Raycasts : public ::testing::Test {
protected:
    // Unit boxes have their near face half a unit before their centre, so the box at 5 is hit at
    // 4.5. The expected distances in the table follow from these positions; moving a box here
    // means recomputing them.
    void SetUp() override {
        Box(world, "Ignored", {0, 0, 2}, Vec3(1.f)).SetLayer(kIgnoreRaycastLayer);
        Box(world, "Trigger", {0, 0, 3}, Vec3(1.f), true);
        Box(world, "Wall", {0, 0, 5}, Vec3(1.f));
        Box(world, "Item", {0, 0, 8}, Vec3(1.f)).SetLayer(kItemLayer);
        auto& body = world.CreateObject("Body");
        body.transform().SetPosition({0, 0, 12});
        // Kinematic, so the body does not fall out of the ray's path when a test steps the world.
        AddBody(body, true);
        // Parts with a parent are placed in local coordinates: 0 and 2 below a body at 12 give 12
        // and 14.
        Box(world, "PartA", {0, 0, 0}, Vec3(1.f), false, &body.transform()).SetLayer(kPartA);
        Box(world, "PartB", {0, 0, 2}, Vec3(1.f), false, &body.transform()).SetLayer(kPartB);
    }
    // GoogleTest builds a new fixture for each test, so a body moved or a collider disabled in one
    // does not carry over to another.
    World world;
};

struct RayCase {
    const char* name;
    Vec3 origin;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const char* expected;  // nullptr: no hit
    // Measured from the origin of the ray, not from z = 0: starting at 5, the item's face at 7.5
    // is 2.5 away. Not read when no hit is expected.
    float distance;
};

constexpr float kInf = Physics::kInfinity;
constexpr int kDefault = Physics::kDefaultRaycastLayers;
constexpr int kAll = Physics::kAllLayers;
using QTI = QueryTriggerInteraction;

const RayCase kRayCases[] = {
    {"default mask skips IgnoreRaycast, hits the trigger",
     {0, 0, 0},
     kInf,
     kDefault,
     QTI::UseGlobal,
     true,
     "Trigger",
     2.5f},
    {"all layers: the nearest of all", {0, 0, 0}, kInf, kAll, QTI::UseGlobal, true, "Ignored", 1.5f},
    {"Ignore skips triggers", {0, 0, 0}, kInf, kDefault, QTI::Ignore, true, "Wall", 4.5f},
    {"UseGlobal follows the global switch", {0, 0, 0}, kInf, kDefault, QTI::UseGlobal, false, "Wall", 4.5f},
    {"Collide overrides the global switch", {0, 0, 0}, kInf, kDefault, QTI::Collide, false, "Trigger", 2.5f},
    {"one layer only", {0, 0, 0}, kInf, 1 << kItemLayer, QTI::UseGlobal, true, "Item", 7.5f},
    {"max distance short of the wall", {0, 0, 0}, 4.4f, kDefault, QTI::Ignore, true, nullptr, 0.f},
    {"max distance just past the wall face", {0, 0, 0}, 4.6f, kDefault, QTI::Ignore, true, "Wall", 4.5f},
    {"starting inside a collider does not hit it",
     {0, 0, 5},
     kInf,
     kDefault,
     QTI::Ignore,
     true,
     "Item",
     2.5f},
    {"body part on the first layer", {0, 0, 0}, kInf, 1 << kPartA, QTI::Ignore, true, "PartA", 11.5f},
    {"body part behind, picked by its own layer",
     {0, 0, 0},
     kInf,
     1 << kPartB,
     QTI::Ignore,
     true,
     "PartB",
     13.5f},
    {"empty mask", {0, 0, 0}, kInf, 0, QTI::Collide, true, nullptr, 0.f},
};

TEST_F(Raycasts, Table) {
    for (const RayCase& c : kRayCases) {
        SCOPED_TRACE(c.name);
        // Set for every row, since the switch stays as the previous row left it.
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        auto hit = Physics::Raycast(c.origin, {0, 0, 1}, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            // The streamed message is evaluated only when the expectation fails, so the empty hit
            // is not dereferenced on success.
            EXPECT_FALSE(hit.has_value()) << "hit " << hit->collider->object().name();
            continue;
        }
        // The checks below dereference the hit, so a miss has to end the test here, leaving later
        // rows unrun.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->object().name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 1e-3f);
        // The ray travels along +z and meets the near face, whose normal points back at it.
        EXPECT_NEAR(glm::distance(hit->normal, Vec3(0, 0, -1)), 0.f, 1e-3f);
    }
}

TEST_F(Raycasts, HitsFollowMovedBodiesAndSkipDisabledColliders) {
    auto* body = world.FindObject("Body");
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1 << kPartA);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody(), body->GetComponent<Rigidbody>());

    // A kinematic body moved by its transform: its parts are where the ray looks after a step.
    body->transform().SetPosition({0, 0, 20});
    StepPhysics(world, 1);
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1 << kPartA);
    ASSERT_TRUE(hit);
    // The part at local 0 now has its centre at 20 and its face at 19.5.
    EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);

    // No step follows: the disabled wall must be gone for the very next query, which then reaches
    // the item behind it.
    world.FindObject("Wall")->GetComponent<BoxCollider>()->SetEnabled(false);
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInf, kDefault, QTI::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Item");
}

TEST(RaycastInput, DegenerateRaysFindNothing) {
    World world;
    Box(world, "Wall", {0, 0, 5}, Vec3(1.f));
    // A zero direction has no line to follow; zero and negative lengths cover no distance.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -1.f));
    // An unnormalised direction still measures distance in world units.
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 10});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

// Each World has its own switch, kept from before its first collider: turning it off in one
// leaves another's queries hitting triggers.
TEST(RaycastInput, QueriesHitTriggersBelongsToItsWorld) {
    World first;
    Box(first, "Trigger", {0, 0, 3}, Vec3(1.f), true);
    World second;  // current from here
    Physics::SetQueriesHitTriggers(false);
    Box(second, "Trigger", {0, 0, 3}, Vec3(1.f), true);
    EXPECT_FALSE(Physics::queriesHitTriggers());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // Queries go back to the first world, whose switch was not touched and whose trigger is hit
    // again.
    first.MakeCurrent();
    EXPECT_TRUE(Physics::queriesHitTriggers());
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
