#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Sets a horizontal velocity every physics step and keeps the vertical one, as the touch
// controller does.
class Walker : public Component {
public:
    Vec3 velocity{3.f, 0.f, 0.f};
    void onPhysicsStep() override {
        auto* rb = object().GetComponent<Rigidbody>();
        rb->SetVelocity({velocity.x, rb->velocity().y, velocity.z});
    }
};

SceneObject& Player(World& w, Vec3 pos) {
    auto& o = w.CreateObject("Player");
    o.transform().SetPosition(pos);
    auto* rb = o.AddComponent<Rigidbody>();
    rb->SetMass(70.f);
    rb->SetFreezeRotation(true);
    auto* capsule = o.AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    return o;
}

struct WalkCase {
    const char* name;
    float floorEndX;  // the floor runs from x = -5 to here, top at y = 0
    float wallX;      // face of a wall across the path; 0 for none
    float seconds;
    std::function<void(const Vec3& end)> check;
};

TEST(Bodies, FrozenCapsuleWalksIsStoppedAndFalls) {
    const WalkCase cases[] = {
        {"walks along the floor", 5.f, 0.f, 1.f,
         [](const Vec3& p) {
             // 49 driven steps (the walker starts in the first frame) at 3 m/s, less a little
             // floor friction within each step.
             EXPECT_GT(p.x, 2.75f);
             EXPECT_LT(p.x, 2.95f);
             EXPECT_NEAR(p.y, 0.9f, 0.05f);  // stands on the floor, neither sinking nor hopping
         }},
        {"is stopped by a wall", 5.f, 2.f, 2.f,
         [](const Vec3& p) {
             EXPECT_NEAR(p.x, 1.7f, 0.03f);  // wall face minus the radius
             EXPECT_NEAR(p.y, 0.9f, 0.05f);
         }},
        {"falls from a ledge", 1.f, 0.f, 1.5f,
         [](const Vec3& p) {
             EXPECT_GT(p.x, 1.f);
             EXPECT_LT(p.y, -1.5f);
         }},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        float floorLength = c.floorEndX + 5.f;
        Box(world, "Floor", {c.floorEndX - floorLength / 2, -0.5f, 0}, {floorLength, 1.f, 10.f});
        if (c.wallX != 0.f) Box(world, "Wall", {c.wallX + 0.1f, 1.5f, 0}, {0.2f, 3.f, 10.f});
        auto& player = Player(world, {0, 0.9f, 0});
        player.AddComponent<Walker>();
        world.StepSeconds(c.seconds, kStep);
        c.check(player.transform().position());
        // Frozen rotation: contacts with the floor and the wall never tip it over.
        EXPECT_LT(Math::Angle(player.transform().rotation(), Math::kIdentity), 0.01f);
    }
}

TEST(Bodies, MoreContactsThanThePhysicsPoolsHoldStillCollide) {
    // 300 balls on one floor make 300 contact manifolds, past the 256 the world keeps pooled:
    // the ones beyond the pool must come from the heap, not be dropped.
    World world;
    Box(world, "Floor", {0, -0.5f, 0}, {40.f, 1.f, 40.f});
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 300; ++i) {
        auto& ball =
            Ball(world, "Ball", {-15.f + float(i % 20) * 1.5f, 0.6f, -15.f + float(i / 20) * 1.5f}, 0.5f);
        AddBody(ball);
        balls.push_back(&ball);
    }
    world.StepSeconds(1.f, kStep);
    int resting = 0;
    for (SceneObject* b : balls)
        resting += std::abs(b->transform().position().y - 0.5f) < 0.05f ? 1 : 0;
    EXPECT_EQ(resting, 300);
}

TEST(Bodies, KinematicMovePositionPassesThroughWalls) {
    World world;
    Box(world, "Wall", {2.1f, 1.5f, 0}, {0.2f, 3.f, 10.f});
    auto& ghost = Player(world, {0, 0.9f, 0});
    auto* rb = ghost.GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    for (int i = 0; i < 40; ++i) {
        rb->MovePosition(rb->position() + Vec3(0.1f, 0.f, 0.f));
        StepPhysics(world, 1);
    }
    EXPECT_NEAR(ghost.transform().position().x, 4.f, 1e-3f);
    EXPECT_NEAR(ghost.transform().position().y, 0.9f, 1e-5f);  // no gravity on a kinematic body
}

TEST(Bodies, KinematicBodyPushesDynamicOne) {
    World world;
    auto& pusher = Box(world, "Pusher", {0, 0, 0}, Vec3(1.f));
    auto* rb = AddBody(pusher, true);
    auto& crate = Box(world, "Crate", {1.2f, 0, 0}, Vec3(1.f));
    AddBody(crate, false, false);
    for (int i = 0; i < 20; ++i) {
        rb->MovePosition(rb->position() + Vec3(0.05f, 0.f, 0.f));
        StepPhysics(world, 1);
    }
    EXPECT_GT(crate.transform().position().x, 1.9f);  // the pusher's front is at 1.5 after the moves
}

// Drives its body with MovePosition every frame at `velocity` (world units a second) and turns
// its object `turn` degrees a frame, as the first-person controllers do.
class FrameMover : public Component {
public:
    Vec3 velocity{0.f};
    float turn = 0.f;
    void onFrame() override {
        if (turn != 0.f) transform().Rotate({0.f, turn, 0.f});
        auto* rb = object().GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + velocity * Time::deltaTime());
    }
};

TEST(Bodies, TurnWrittenToTheTransformSurvivesMovePosition) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        World world;
        Box(world, "Floor", {0, -0.5f, 0}, {20.f, 1.f, 20.f});
        auto& player = Player(world, {0, 0.9f, 0});
        player.GetComponent<Rigidbody>()->SetIsKinematic(kinematic);
        auto* mover = player.AddComponent<FrameMover>();
        mover->velocity = {0.f, 0.f, 2.f};
        mover->turn = 1.f;
        world.StepFrames(60, 1.f / 60.f);
        EXPECT_NEAR(player.transform().eulerAngles().y, 60.f, 0.01f);
        // And it did move: 59 frames' worth of the 60 have been stepped.
        Vec3 p = player.transform().position();
        EXPECT_GT(p.z, 1.9f);
        EXPECT_NEAR(p.y, 0.9f, 0.05f);
    }
}

// Writes a pose to its object's transform once, in the frame it is switched on: what a scripted
// scene does when it puts the player on a spot.
class Placer : public Component {
public:
    Vec3 position{0.f};
    std::optional<Quat> rotation;
    void onFrame() override {
        transform().SetPosition(position);
        if (rotation) transform().SetRotation(*rotation);
        SetEnabled(false);
    }
};

// The latest write wins. A controller asks for a move every frame (in its onFrame, so some
// frames end with the move still pending: 1/60 s frames, 1/50 s steps), then code puts the body
// elsewhere: later in the same frame, or in the next one after the controller was switched off.
// The body stays where it was put, whichever frame of the step rhythm the write falls in.
// Written before the move is asked for, the move wins.
TEST(Bodies, PositionWrittenByCodeCancelsAMovePendingFromBeforeIt) {
    const Vec3 spot{3.f, 0.9f, 4.f};
    const Quat facing = Math::Euler(0.f, 90.f, 0.f);
    for (bool kinematic : {false, true}) {
        for (bool sameFrame : {true, false}) {
            for (int frame = 0; frame < 6; ++frame) {
                SCOPED_TRACE(std::string(kinematic ? "kinematic" : "dynamic") +
                             (sameFrame ? ", written after the move in frame " : ", written in frame ") +
                             std::to_string(frame + 10));
                World world;
                Box(world, "Floor", {0, -0.5f, 0}, {20.f, 1.f, 20.f});
                auto& player = Player(world, {0, 0.9f, 0});
                auto* rb = player.GetComponent<Rigidbody>();
                rb->SetIsKinematic(kinematic);
                rb->SetFreezeRotation(false);
                auto* mover = player.AddComponent<FrameMover>();
                mover->velocity = {0.f, 0.f, 1.f};
                auto* placer = player.AddComponent<Placer>();  // its onFrame comes after the mover's
                placer->position = spot;
                placer->rotation = facing;
                placer->SetEnabled(false);
                world.StepFrames(10 + frame, 1.f / 60.f);
                rb->MoveRotation(Math::Euler(0.f, -45.f, 0.f));  // a turn asked for, then overwritten
                placer->SetEnabled(true);
                // As a sequence locks the controls: the controller's last move stays pending.
                if (!sameFrame) mover->SetEnabled(false);
                world.StepFrames(1, 1.f / 60.f);
                mover->SetEnabled(false);
                EXPECT_EQ(rb->position(), spot) << "the body reports the written pose at once";
                world.StepFrames(10, 1.f / 60.f);
                EXPECT_NEAR(glm::distance(player.transform().position(), spot), 0.f, 1e-3f);
                EXPECT_LT(Math::Angle(player.transform().rotation(), facing), 0.01f);
            }
        }
    }
    // Written first, then the move from there: the move is carried out.
    World world;
    auto& ghost = Player(world, {0, 0.9f, 0});
    auto* rb = ghost.GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    StepPhysics(world, 1);
    ghost.transform().SetPosition(spot);
    rb->MovePosition(rb->position() + Vec3(1.f, 0.f, 0.f));
    StepPhysics(world, 2);
    EXPECT_NEAR(glm::distance(ghost.transform().position(), spot + Vec3(1.f, 0.f, 0.f)), 0.f, 1e-4f);
}

enum class WallKind { Static, Kinematic, Dynamic };

struct WallCase {
    float speed;      // m/s
    float thickness;  // of the wall whose face is at x = 2
    float heading;    // degrees from +x towards +z
    WallKind kind;
    bool corner = false;  // a second wall across the path, its face at z = 2
};

// A capsule of radius 0.3 driven towards a wall with MovePosition, in 1/60 s frames: each frame its
// surface is short of the wall's face or on it, never inside; it ends on the face. Driven at an
// angle it slides along the wall, into a corner it stops at both. A wall that is a body stops it
// alike, and is not shoved.
TEST(Bodies, DynamicMovePositionStopsAtWalls) {
    constexpr float kFace = 2.f;
    constexpr float kRadius = 0.3f;
    const WallCase cases[] = {
        {5.f, 0.2f, 0.f, WallKind::Static},   {5.f, 1.f, 0.f, WallKind::Static},
        {2.f, 0.2f, 0.f, WallKind::Static},   {2.f, 1.f, 0.f, WallKind::Static},
        {5.f, 0.2f, 45.f, WallKind::Static},  {5.f, 0.2f, 30.f, WallKind::Static, true},
        {5.f, 1.f, 0.f, WallKind::Kinematic}, {5.f, 1.f, 0.f, WallKind::Dynamic},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.speed << " m/s, wall " << c.thickness << " m, heading " << c.heading << ", kind "
                     << int(c.kind) << (c.corner ? ", corner" : ""));
        World world;
        Box(world, "Floor", {0, -0.5f, 0}, {20.f, 1.f, 20.f});
        auto& wall = Box(world, "Wall", {kFace + c.thickness / 2, 1.5f, 0}, {c.thickness, 3.f, 20.f});
        if (c.kind != WallKind::Static) AddBody(wall, c.kind == WallKind::Kinematic)->SetMass(10.f);
        if (c.corner) Box(world, "Across", {0, 1.5f, kFace + c.thickness / 2}, {20.f, 3.f, c.thickness});
        auto& player = Player(world, {0, 0.9f, 0});
        float h = glm::radians(c.heading);
        player.AddComponent<FrameMover>()->velocity = Vec3(std::cos(h), 0.f, std::sin(h)) * c.speed;
        float deepest = -1.f;
        for (int frame = 0; frame < 90; ++frame) {
            world.Step(1.f / 60.f);
            float face = wall.transform().position().x - c.thickness / 2;
            Vec3 p = player.transform().position();
            deepest = std::max(deepest, p.x + kRadius - face);
            if (c.corner) deepest = std::max(deepest, p.z + kRadius - kFace);
        }
        Vec3 p = player.transform().position();
        EXPECT_LE(deepest, 1e-3f) << "the surface went past the wall's face";
        EXPECT_NEAR(p.x + kRadius, kFace, 3e-3f);
        EXPECT_NEAR(p.y, 0.9f, 0.05f);
        EXPECT_NEAR(wall.transform().position().x, kFace + c.thickness / 2, 1e-3f);
        if (c.corner)
            EXPECT_NEAR(p.z + kRadius, kFace, 3e-3f);
        else if (c.heading == 0.f)
            EXPECT_NEAR(p.z, 0.f, 1e-3f);
        else
            EXPECT_GT(p.z, 2.f);  // slid on along the wall
    }
}

// One step from rest with no gravity unless said; checks the pose and velocity that result.
struct StepCase {
    const char* name;
    std::function<void(Rigidbody&)> act;
    int steps;
    Vec3 velocity;
    Vec3 position;
    float tolerance;
};

TEST(Bodies, ForcesDragGravityAndTransformSync) {
    const StepCase cases[] = {
        {"impulse",
         [](Rigidbody& rb) {
             rb.AddForce({4.f, 0, 0}, ForceMode::Impulse);
         },
         1,
         {2.f, 0, 0},
         {0.04f, 0, 0},
         1e-4f},
        {"force lasts one step",
         [](Rigidbody& rb) {
             rb.AddForce({100.f, 0, 0});
         },
         2,
         {1.f, 0, 0},
         {0.04f, 0, 0},
         1e-4f},
        {"drag",
         [](Rigidbody& rb) {
             rb.SetDrag(1.f);
             rb.SetVelocity({10.f, 0, 0});
         },
         1,
         {10.f / 1.02f, 0, 0},
         {0.196f, 0, 0},
         2e-3f},
        {"gravity for one second",
         [](Rigidbody& rb) { rb.SetUseGravity(true); },
         50,
         {0, -9.81f, 0},
         {0, -5.f, 0},
         0.06f},
        {"kinematic ignores forces",
         [](Rigidbody& rb) {
             rb.SetIsKinematic(true);
             rb.AddForce({4.f, 0, 0}, ForceMode::Impulse);
         },
         3,
         {0, 0, 0},
         {0, 0, 0},
         1e-5f},
        {"transform moved by code takes the body along",
         [](Rigidbody& rb) {
             rb.transform().SetPosition({5.f, 5.f, 5.f});
         },
         3,
         {0, 0, 0},
         {5.f, 5.f, 5.f},
         1e-5f},
        {"SetPosition teleports at once",
         [](Rigidbody& rb) {
             rb.SetVelocity({1.f, 0, 0});
             rb.SetPosition({0, 3.f, 0});
         },
         1,
         {1.f, 0, 0},
         {0.02f, 3.f, 0},
         1e-4f},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        auto& o = Ball(world, "Body", {0, 0, 0}, 0.5f);
        auto* rb = AddBody(o, false, false);
        rb->SetMass(2.f);
        c.act(*rb);
        StepPhysics(world, c.steps);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(rb->velocity()[i], c.velocity[i], c.tolerance) << "velocity axis " << i;
            EXPECT_NEAR(o.transform().position()[i], c.position[i], c.tolerance) << "position axis " << i;
        }
    }
}

TEST(Bodies, UnfrozenBodyTurnsAndWritesRotationBack) {
    World world;
    auto& o = Box(world, "Spinner", {0, 0, 0}, Vec3(1.f));
    auto* rb = AddBody(o, false, false);
    rb->SetAngularVelocity({0, Math::kPi, 0});  // half a turn per second
    StepPhysics(world, 25);
    EXPECT_NEAR(Math::Angle(o.transform().rotation(), Math::kIdentity), 90.f, 2.f);

    rb->SetFreezeRotation(true);
    Quat before = o.transform().rotation();
    StepPhysics(world, 25);
    EXPECT_LT(Math::Angle(o.transform().rotation(), before), 0.01f);
}

// A collider added below a body after the body, and a body added above colliders that already
// exist, both end up as the body's parts: they fall with it.
TEST(Bodies, DescendantCollidersBelongToTheBodyWhicheverComesFirst) {
    for (bool bodyFirst : {true, false}) {
        SCOPED_TRACE(bodyFirst ? "body first" : "colliders first");
        World world;
        auto& root = world.CreateObject("Root");
        if (bodyFirst) AddBody(root);
        auto& child = Box(world, "Child", {0, 0, 2.f}, Vec3(1.f), false, &root.transform());
        if (!bodyFirst) AddBody(root);
        auto* collider = child.GetComponent<BoxCollider>();
        EXPECT_EQ(collider->attachedRigidbody(), root.GetComponent<Rigidbody>());
        StepPhysics(world, 25);
        EXPECT_LT(child.transform().position().y, -1.f);
        EXPECT_NEAR(collider->bounds().center.y, child.transform().position().y, 1e-4f);

        // The body gone, the collider is static where it was left.
        root.GetComponent<Rigidbody>()->SetEnabled(false);
        EXPECT_EQ(collider->attachedRigidbody(), nullptr);
        float y = child.transform().position().y;
        StepPhysics(world, 5);
        EXPECT_EQ(child.transform().position().y, y);
    }
}

TEST(Colliders, WorldBounds) {
    World world;
    auto& box = Box(world, "Box", {1, 2, 3}, {2.f, 1.f, 1.f});
    box.transform().SetEulerAngles({0, 90.f, 0});
    box.GetComponent<BoxCollider>()->SetCenter({1.f, 0, 0});
    Bounds b = box.GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(glm::distance(b.center, Vec3(1, 2, 2)), 0.f, 1e-5f);  // local +x turns to world -z
    EXPECT_NEAR(glm::distance(b.extents, Vec3(0.5f, 0.5f, 1.f)), 0.f, 1e-5f);

    auto& ball = Ball(world, "Ball", {0, 0, 0}, 0.5f);
    ball.transform().SetLocalScale({1.f, 3.f, 2.f});
    EXPECT_NEAR(ball.GetComponent<SphereCollider>()->bounds().extents.x, 1.5f, 1e-5f);

    auto& pill = world.CreateObject("Pill");
    auto* capsule = pill.AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    EXPECT_NEAR(glm::distance(capsule->bounds().extents, Vec3(0.3f, 0.9f, 0.3f)), 0.f, 1e-5f);
    pill.transform().SetEulerAngles({0, 0, 90.f});  // lying along x
    EXPECT_NEAR(glm::distance(capsule->bounds().extents, Vec3(0.9f, 0.3f, 0.3f)), 0.f, 1e-5f);
}

}  // namespace

namespace {

// Scene files set fields by name through the registry; a body read that way must simulate with
// those values even when the fields land after the component joined the simulation.
TEST(SceneFields, ReachTheSimulation) {
    World world;
    auto& o = world.CreateObject("Player");
    auto* rb = o.AddComponent<Rigidbody>();
    auto* capsule = o.AddComponent<CapsuleCollider>();
    auto read = [](Component& c, const Json& fields) {
        ReadContext ctx;
        for (auto& [key, value] : fields.items()) {
            const FieldInfo* f = c.classInfo()->FindField(key);
            ASSERT_NE(f, nullptr) << key;
            f->read(c, value, ctx, key);
        }
        EXPECT_TRUE(ctx.errors.empty());
    };
    read(*rb, Json{{"mass", 70},
                   {"useGravity", false},
                   {"isKinematic", false},
                   {"freezeRotation", true},
                   {"drag", 0.5}});
    read(*capsule, Json{{"radius", 0.3}, {"height", 1.8}, {"isTrigger", true}, {"center", {0, 1, 0}}});
    EXPECT_EQ(rb->mass(), 70.f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_TRUE(capsule->isTrigger());

    StepPhysics(world, 1);
    EXPECT_EQ(o.transform().position().y, 0.f);  // useGravity off took effect
    Bounds b = capsule->bounds();
    EXPECT_NEAR(glm::distance(b.center, Vec3(0, 1, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(b.extents, Vec3(0.3f, 0.9f, 0.3f)), 0.f, 1e-5f);
    // Now a trigger, the capsule no longer blocks rays.
    EXPECT_FALSE(
        Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10.f, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(
        Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10.f, Physics::kAllLayers, QueryTriggerInteraction::Collide));
}

}  // namespace
