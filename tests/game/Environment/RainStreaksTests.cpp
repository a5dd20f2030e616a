#include "game/Environment/RainStreaks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/StreakField.h"

using Brevmoor::Environment::RainStreaks;

namespace {

// The rain sets up one streak field (no object per streak, nothing run per frame): its streaks
// fall and drift with the wind, stay inside their box as they wrap round, and a count from the
// scene is kept to something a frame can afford.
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
    EXPECT_EQ(o.transform().childCount(), 0);
    const Engine::StreakField* field = &rain->field();
    EXPECT_GT(field->lean, 0.f);  // leaning with the wind
    // Shown while it is enabled, for the renderer to draw; hidden with its object.
    auto shown = [&] { return Engine::StreakField::ShownIn(world); };
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].field, field);
    o.SetActive(false);
    EXPECT_TRUE(shown().empty());
    o.SetActive(true);
    EXPECT_EQ(shown().size(), 1u);

    int moved = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const double t = frame / 60.0;
        for (int i = 0; i < rain->streakCount(); ++i) {
            const Engine::Vec3 p = field->StreakPosition(i, t);
            ASSERT_TRUE(std::abs(p.x) <= 2.0001f && std::abs(p.y) <= 1.0001f && std::abs(p.z) <= 2.0001f)
                << "frame " << frame << " streak " << i << " at " << p.x << "," << p.y << "," << p.z;
            const Engine::Vec3 step = field->StreakPosition(i, t + 0.05) - p;
            if (step.y < 0.f && step.x > 0.f) {  // not wrapped in this step
                EXPECT_NEAR(step.y, -0.3f, 1e-3f);
                EXPECT_NEAR(step.x, 0.05f, 1e-3f);
                EXPECT_NEAR(step.z, 0.f, 1e-4f);
                ++moved;
            }
        }
    }
    EXPECT_GT(moved, 6000);  // a step wraps about one streak in six
    // Scattered through the box, not bunched: each quarter of the box's width has some.
    int quarters[4] = {};
    for (int i = 0; i < rain->streakCount(); ++i)
        ++quarters[std::clamp(static_cast<int>((field->StreakPosition(i, 0.0).x + 2.f)), 0, 3)];
    for (int q : quarters)
        EXPECT_GT(q, 3);

    auto& many = world.CreateObject("Downpour");
    many.SetActive(false);
    many.AddComponent<RainStreaks>()->count = 1000000;
    many.SetActive(true);
    EXPECT_EQ(many.GetComponent<RainStreaks>()->streakCount(), 500);
}

}  // namespace
