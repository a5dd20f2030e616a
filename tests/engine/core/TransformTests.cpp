/*
 * Pins down the conventions of rotations and of parent and child poses: angles in degrees, forward
 * along +z, up along +y. Results are compared with a tolerance, looser for angles that were
 * converted to a quaternion and back.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace Engine;

namespace {

// A failure is reported at these lines, not at the caller's, so the printed values have to tell
// which case it was.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    // A pitch of 30 gives (0, -sin 30, cos 30), which is (0, -0.5, 0.866).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}},               // yaw right
        {{30, 0, 0}, {0, -0.5f, 0.8660254f}},  // positive pitch looks down
        {{0, 180, 0}, {0, 0, -1}},
        {{0, 0, 45}, {0, 0, 1}},  // roll leaves forward alone
    };
    for (auto& c : cases)
        ExpectVec(Math::Euler(c.euler) * Math::kForward, c.forward);
    // Euler angles read back in 0..360.
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 270, 5}, Vec3{45, 0, 0}}) {
        Vec3 back = Math::ToEuler(Math::Euler(e));
        ExpectVec(back, e, 1e-2f);
    }
    // Negative angles come back a full turn higher: -10 as 350 and -90 as 270.
    ExpectVec(Math::ToEuler(Math::Euler({-10, -90, 0})), {350, 270, 0}, 1e-2f);
}

TEST(Transform, LookRotationAndSlerp) {
    Quat q = Math::LookRotation({1, 0, 0});
    ExpectVec(q * Math::kForward, {1, 0, 0});
    ExpectVec(q * Math::kUp, {0, 1, 0});
    ExpectVec(Math::ToEuler(q), {0, 90, 0}, 1e-2f);
    Quat half = Math::Slerp(Math::kIdentity, q, 0.5f);
    ExpectVec(Math::ToEuler(half), {0, 45, 0}, 1e-2f);
    EXPECT_NEAR(Math::Angle(Math::kIdentity, q), 90.f, 1e-3f);
}

TEST(Transform, ParentChildWorldPose) {
    World world;
    auto& parent = world.CreateObject("parent");
    auto& child = world.CreateObject("child", &parent.transform());
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    child.transform().SetLocalPosition({0, 0, 2});
    // The parent's yaw turns the local (0, 0, 2) into (2, 0, 0); adding the parent's (1, 0, 0)
    // gives (3, 0, 0).
    ExpectVec(child.transform().position(), {3, 0, 0});
    ExpectVec(child.transform().forward(), {1, 0, 0});
    child.transform().SetPosition({1, 5, 0});
    // Less the parent's position this is (0, 5, 0), which lies on the yaw axis and so is unchanged
    // by undoing the turn.
    ExpectVec(child.transform().localPosition(), {0, 5, 0});
    // Re-parenting keeps the world pose.
    child.transform().SetParent(nullptr);
    ExpectVec(child.transform().position(), {1, 5, 0});
    ExpectVec(child.transform().forward(), {1, 0, 0});
    EXPECT_EQ(parent.transform().Find("child"), nullptr);
    child.transform().SetParent(&parent.transform(), false);
    EXPECT_EQ(parent.transform().Find("child"), &child.transform());
    EXPECT_EQ(child.path(), "/parent/child");
}

}  // namespace
