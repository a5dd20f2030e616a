/*
 * Steps a world by hand and reads the streaks back as child transforms. Positions are local, so
 * the object's own place at (10, 5, 0) does not enter the checks. The fields are set while the
 * object is inactive because the streaks are counted straight after activation, before any step.
 */
#include "game/Environment/RainStreaks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

using Brevmoor::Environment::RainStreaks;

namespace {

// Streaks fall and drift, stay inside their box as they wrap round, and a count from the scene is
// kept to something a frame can afford.
TEST(RainStreaksTest, StreaksFallDriftAndWrapInsideTheirBox) {
    Engine::World world;
    auto& o = world.CreateObject("Rain");
    o.SetActive(false);
    o.transform().SetPosition({10.f, 5.f, 0.f});
    auto* rain = o.AddComponent<RainStreaks>();
    rain->count = 40;
    rain->area = {4.f, 2.f, 4.f};
    rain->fallSpeed = 6.f;
    rain->wind = {1.f, 0.f, 0.f};
    o.SetActive(true);
    ASSERT_EQ(rain->streakCount(), 40);
    ASSERT_EQ(o.transform().childCount(), 40);
    auto* first = &o.transform().GetChild(0)->object();
    EXPECT_NE(first->GetComponent<Engine::MeshRenderer>(), nullptr);

    const Engine::Vec3 before = first->transform().localPosition();
    world.Step(0.05f);
    const Engine::Vec3 moved = first->transform().localPosition() - before;
    // A streak that wraps jumps back up, so its y change is positive. Otherwise 0.05 s at speed 6
    // gives a fall of 0.3, and wind 1 a drift of 0.05.
    if (moved.y < 0.f) {  // not wrapped in this step
        EXPECT_NEAR(moved.y, -0.3f, 1e-4f);
        EXPECT_NEAR(moved.x, 0.05f, 1e-4f);
    }
    // About 3.3 s at speed 6 is a fall of 20 units, ten times the box height, so the streaks must
    // wrap repeatedly.
    for (int frame = 0; frame < 200; ++frame) {
        world.Step(1.f / 60);
        for (int i = 0; i < o.transform().childCount(); ++i) {
            const Engine::Vec3 p = o.transform().GetChild(i)->localPosition();
            ASSERT_TRUE(std::abs(p.x) <= 2.0001f && std::abs(p.y) <= 1.0001f && std::abs(p.z) <= 2.0001f)
                << "frame " << frame << " streak " << i << " at " << p.x << "," << p.y << "," << p.z;
        }
    }

    auto& many = world.CreateObject("Downpour");
    many.SetActive(false);
    many.AddComponent<RainStreaks>()->count = 1000000;
    many.SetActive(true);
    EXPECT_EQ(many.GetComponent<RainStreaks>()->streakCount(), 500);
}

}  // namespace
