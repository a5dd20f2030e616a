#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class EnterCounter : public Component {
public:
    int enters = 0;
    void onZoneEnter(Collider&) override { ++enters; }
};

// A box resting on a floor, stepped until it sleeps.
struct RestingBox {
    World world;
    SceneObject* floor = nullptr;
    SceneObject* box = nullptr;
    Rigidbody* rb = nullptr;

    RestingBox() {
        floor = &Box(world, "Floor", {0, -0.5f, 0}, {20.f, 1.f, 20.f});
        box = &Box(world, "Crate", {0, 0.5f, 0}, {1.f, 1.f, 1.f});
        rb = AddBody(*box);
    }
    // Bullet's default: at rest for two seconds, then asleep.
    int StepsToSleep() {
        for (int step = 1; step <= 400; ++step) {
            StepPhysics(world, 1);
            if (rb->IsSleeping()) return step;
        }
        return -1;
    }
};

TEST(Sleep, RestingBodyFallsAsleepAndStaysPut) {
    RestingBox s;
    const int steps = s.StepsToSleep();
    ASSERT_GT(steps, 0) << "never fell asleep";
    EXPECT_GE(steps, 100);  // not before two seconds at rest
    EXPECT_NEAR(s.box->transform().position().y, 0.5f, 0.02f);
    // Told to keep still, as a controller does every step: it sleeps on.
    for (int i = 0; i < 50; ++i) {
        s.rb->SetVelocity({0.f, 0.f, 0.f});
        StepPhysics(s.world, 1);
    }
    EXPECT_TRUE(s.rb->IsSleeping());
    // A kinematic body never sleeps.
    auto& lift = Box(s.world, "Lift", {5, 0.5f, 5}, {1.f, 1.f, 1.f});
    auto* liftBody = AddBody(lift, /*kinematic=*/true);
    StepPhysics(s.world, 200);
    EXPECT_FALSE(liftBody->IsSleeping());
}

struct WakeCase {
    const char* name;
    std::function<void(RestingBox&)> wake;
    std::function<void(RestingBox&)> check;  // after a second more of steps
};
// Whether the crate was awake in any of the next `steps` steps.
bool WakesWithin(RestingBox& s, int steps) {
    bool woken = false;
    for (int i = 0; i < steps; ++i) {
        StepPhysics(s.world, 1);
        woken = woken || !s.rb->IsSleeping();
    }
    return woken;
}

TEST(Sleep, WhatWakesASleepingBody) {
    const WakeCase cases[] = {
        {"pushed",
         [](RestingBox& s) {
             s.rb->AddForce({0.f, 0.f, 10.f}, ForceMode::VelocityChange);
         },
         [](RestingBox& s) { EXPECT_GT(s.box->transform().position().z, 1.f); }},
        {"given a velocity",
         [](RestingBox& s) {
             s.rb->SetVelocity({0.f, 5.f, 0.f});
         },
         [](RestingBox& s) { EXPECT_LT(s.box->transform().position().y, 0.6f); }},  // up and down again
        {"moved by MovePosition",
         [](RestingBox& s) {
             s.rb->MovePosition({3.f, 2.f, 0.f});
         },
         [](RestingBox& s) {
             EXPECT_NEAR(s.box->transform().position().x, 3.f, 0.01f);
             EXPECT_NEAR(s.box->transform().position().y, 0.5f, 0.02f);  // and fell back to the floor
         }},
        {"its transform moved by code",
         [](RestingBox& s) {
             s.box->transform().SetPosition({0.f, 3.f, 0.f});
         },
         [](RestingBox& s) { EXPECT_NEAR(s.box->transform().position().y, 0.5f, 0.02f); }},
        {"entering a trigger moved over it",
         [](RestingBox& s) {
             auto& zone = Box(s.world, "Zone", {10, 0.5f, 0}, {2.f, 2.f, 2.f}, /*trigger=*/true);
             zone.AddComponent<EnterCounter>();
             StepPhysics(s.world, 1);
             EXPECT_TRUE(s.rb->IsSleeping());
             zone.transform().SetPosition({0.f, 0.5f, 0.f});
         },
         [](RestingBox& s) {
             auto* zone = s.world.FindObject("Zone");
             ASSERT_NE(zone, nullptr);
             EXPECT_EQ(zone->GetComponent<EnterCounter>()->enters, 1);
         }},
        {"its floor destroyed", [](RestingBox& s) { Destroy(*s.floor); },
         [](RestingBox& s) { EXPECT_LT(s.box->transform().position().y, -2.f); }},
        {"its floor switched off", [](RestingBox& s) { s.floor->SetActive(false); },
         [](RestingBox& s) { EXPECT_LT(s.box->transform().position().y, -2.f); }},
        {"its floor moved down",
         [](RestingBox& s) {
             s.floor->transform().SetPosition({0.f, -1.5f, 0.f});
         },
         [](RestingBox& s) { EXPECT_NEAR(s.box->transform().position().y, -0.5f, 0.02f); }},
        {"the box under it taken away",
         [](RestingBox& s) {
             // A second box asleep on the first; the first goes.
             auto& top = Box(s.world, "Top", {0, 1.5f, 0}, {1.f, 1.f, 1.f});
             auto* topBody = AddBody(top);
             StepPhysics(s.world, 300);
             EXPECT_TRUE(topBody->IsSleeping());
             Destroy(*s.box);
         },
         [](RestingBox& s) {
             auto* top = s.world.FindObject("Top");
             ASSERT_NE(top, nullptr);
             EXPECT_NEAR(top->transform().position().y, 0.5f, 0.02f);
         }},
        {"hit by a falling body",
         [](RestingBox& s) {
             auto& ball = Ball(s.world, "Ball", {0.3f, 4.f, 0}, 0.3f);
             AddBody(ball)->SetMass(20.f);
         },
         [](RestingBox& s) {
             auto* ball = s.world.FindObject("Ball");
             ASSERT_NE(ball, nullptr);
             EXPECT_GT(ball->transform().position().y, 1.1f);  // on the crate, not through it
         }},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestingBox s;
        ASSERT_GT(s.StepsToSleep(), 0);
        const bool crateStays = std::string(c.name) != "the box under it taken away";
        c.wake(s);
        if (crateStays)
            EXPECT_TRUE(WakesWithin(s, 50));
        else
            StepPhysics(s.world, 50);
        c.check(s);
    }
}

TEST(Sleep, OneColliderOffItsBodysOriginStillCounts) {
    // A body's one collider, first at its origin, then moved off it, then given a second one:
    // the body rests on the floor by whichever shape it has.
    World world;
    Box(world, "Floor", {0, -0.5f, 0}, {20.f, 1.f, 20.f});
    auto& crate = Box(world, "Crate", {0, 0.5f, 0}, {1.f, 1.f, 1.f});
    auto* rb = AddBody(crate);
    StepPhysics(world, 25);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    crate.GetComponent<BoxCollider>()->SetCenter({0.f, 1.f, 0.f});  // the box now stands above it
    StepPhysics(world, 60);
    EXPECT_NEAR(crate.transform().position().y, -0.5f, 0.05f);
    auto& lid = Box(world, "Lid", {0, 1.6f, 0}, {1.f, 0.2f, 1.f}, false, &crate.transform());
    rb->SetVelocity({0.f, -1.f, 0.f});
    StepPhysics(world, 50);
    EXPECT_NEAR(crate.transform().position().y, -0.5f, 0.05f);
    EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(lid.GetComponent<BoxCollider>()->attachedRigidbody(), rb);
}

}  // namespace
