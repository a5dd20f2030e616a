/*
 * Drives fades, camera turns, player placement and control lookup frame by frame in a small test
 * world. The blocks that take time come back as routines. A host component starts them, and the
 * tests then step the world by 1/60 s and read the overlay or transform between steps. Starting a
 * routine already runs its first step, so a duration of n frames shows its end value after n - 1
 * further steps. Tables of named cases cover the variants of the fades, the turns and the
 * controller search.
 */
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/FadeGroup.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/ControlSet.h"
#include "game/Gameplay/SequenceBlocks.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/SequenceScene.h"

namespace Blocks = Brevmoor::Gameplay::SequenceBlocks;
using Brevmoor::Gameplay::ControlSet;
using Engine::ComponentRef;
using Engine::FadeGroup;
using namespace SequenceTest;

namespace {

/// Owns the Routines under test, as a sequence does.
struct Host : Engine::Component {};

// Gives the tests a fresh host in the world set up by the base class. The base SetUp has to run
// first, because the host is created in that world.
class BlocksTest : public SequenceWorld {
protected:
    void SetUp() override {
        SequenceWorld::SetUp();
        host = world.CreateObject("Host").AddComponent<Host>();
        world.Step(kFrame);  // frame time is now 1/60 s, as inside a running frame
    }
    FadeGroup* MakeOverlay(float alpha, bool takesInput) {
        auto* g = world.CreateObject("Overlay").AddComponent<FadeGroup>();
        g->alpha = alpha;
        // Both flags get the same start value, so a fade that changes just one of them shows up
        // when the two are compared at the end.
        g->blocksInput = g->interactable = takesInput;
        return g;
    }
    Host* host = nullptr;
};

enum class Fade { ToBlack, ToNormal, ScreenToClear, ScreenToHalf };

// One row of the fade table. The frame counts assume steps of 1/60 s: 1.5 s is 90 steps, the first
// taken at the start, which leaves 89 until the end value.
struct FadeCase {
    const char* name;
    Fade fade;
    float duration;
    float startAlpha;  // the overlay's own alpha before the fade, never read by it
    bool startTakesInput;
    float firstAlpha;  // written in the frame the fade starts
    float endAlpha;
    // Zero means the end value is already there when StartRoutine returns. The sampling loop then
    // does not run, and takesInputWhileFading goes unchecked for that row.
    int framesToEnd;  // frames after the start frame until the end value shows
    bool takesInputWhileFading, takesInputAtEnd;
};
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class FadeTimeline : public BlocksTest, public ::testing::WithParamInterface<FadeCase> {};

// Follows one fade from its start to one frame past its end value, sampling alpha before each
// step. For 1.5 s to black the samples run 1/90, 2/90 and so on to 89/90, and the next step must
// give exactly 1.
TEST_P(FadeTimeline, FirstStepInTheStartingFrameAndTheExactEndValue) {
    const FadeCase& c = GetParam();
    auto* overlay = MakeOverlay(c.startAlpha, c.startTakesInput);
    ComponentRef<FadeGroup> ref = overlay;
    Engine::Routine r = c.fade == Fade::ToBlack    ? Blocks::FadeToBlack(ref, c.duration)
                        : c.fade == Fade::ToNormal ? Blocks::FadeToNormal(ref, c.duration)
                        : c.fade == Fade::ScreenToClear
                            ? Blocks::FadeScreen(ref, 1.f, 0.f, c.duration, true)
                            : Blocks::FadeScreen(ref, 1.f, 0.5f, c.duration, true);
    auto handle = host->StartRoutine(std::move(r));
    // No step lies between StartRoutine and this check, so the value must have been written by the
    // start itself. A fade that waited a frame first would still show the start alpha.
    EXPECT_NEAR(overlay->alpha, c.firstAlpha, 1e-6f);
    std::vector<float> seen;
    for (int i = 0; i < c.framesToEnd; ++i) {
        EXPECT_EQ(overlay->blocksInput, c.takesInputWhileFading) << "frame " << i;
        seen.push_back(overlay->alpha);
        world.Step(kFrame);
    }
    // Compared exactly, without a tolerance: an overlay left at 0.9999 or 0.0001 by rounding would
    // fail here.
    EXPECT_EQ(overlay->alpha, c.endAlpha);
    // Together with the check above, this pins the length of the fade from both sides: it may be
    // neither a frame late nor a frame early.
    for (float a : seen)
        EXPECT_NE(a, c.endAlpha) << "reached the end value early";
    // The end value and the end of the routine are separate moments. One more step lets the
    // routine finish, and the input flags are compared with their final values after that.
    world.Step(kFrame);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(overlay->alpha, c.endAlpha);
    EXPECT_EQ(overlay->blocksInput, c.takesInputAtEnd);
    EXPECT_EQ(overlay->interactable, c.takesInputAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeTimeline,
                         ::testing::Values(FadeCase{"ToBlackOverOneAndAHalfSeconds", Fade::ToBlack, 1.5f, 0.f,
                                                    false, 1.f / 90, 1.f, 89, true, true},
                                           FadeCase{"ToNormalOnAClearOverlayJumpsToNearlyOpaque",
                                                    Fade::ToNormal, 1.5f, 0.f, true, 89.f / 90, 0.f, 89, true,
                                                    false},
                                           FadeCase{"ZeroDurationSetsTheEndAtOnce", Fade::ToBlack, 0.f, 0.f,
                                                    false, 1.f, 1.f, 0, true, true},
                                           FadeCase{"ScreenClearedLetsInputThrough", Fade::ScreenToClear, 1.f,
                                                    1.f, true, 59.f / 60, 0.f, 59, true, false},
                                           FadeCase{"ScreenNotFullyClearKeepsItsFlags", Fade::ScreenToHalf,
                                                    1.f, 1.f, true, 1.f - 0.5f / 60, 0.5f, 59, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty reference must end the routine within StartRoutine, even with a duration of 1.5 s, so a
// sequence does not wait for a fade nobody can see.
TEST_F(BlocksTest, FadesWithoutAnOverlayEndAtOnce) {
    EXPECT_FALSE(host->StartRoutine(Blocks::FadeToBlack({}, 1.5f)).running());
    EXPECT_FALSE(host->StartRoutine(Blocks::FadeToNormal({}, 1.5f)).running());
    // A target destroyed midway is skipped, not touched.
    auto* overlay = MakeOverlay(0.f, false);
    // The first step has already run on the live overlay when it is destroyed below. The fade
    // lasts 30 frames, so 40 steps carry it past its end with the target gone.
    auto handle = host->StartRoutine(Blocks::FadeToBlack(overlay, 0.5f));
    world.Destroy(overlay->object());
    world.StepFrames(40);
    EXPECT_FALSE(handle.running());
}

// The expected yaw is in degrees, measured from +z toward +x, and depends on the horizontal offset
// alone. An offset of (-5, -5) in x and z gives -135, and (10, 0) gives 90.
struct TurnCase {
    const char* name;
    Engine::Vec3 target;
    float expectedYaw;
};
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraTurn : public BlocksTest, public ::testing::WithParamInterface<TurnCase> {};

// The camera at (0, 1.6, 0) looks 30 degrees down and 20 degrees to the left.
TEST_P(CameraTurn, EndsLevelTowardTheTarget) {
    const TurnCase& c = GetParam();
    auto& camera = world.CreateObject("Camera");
    camera.transform().SetPosition({0.f, 1.6f, 0.f});
    // Starting with both a pitch and a yaw makes the turn change two angles at once, so levelling
    // and heading are checked in the same run.
    camera.transform().SetRotation(Engine::Math::Euler(30.f, -20.f, 0.f));
    auto& target = world.CreateObject("Target");
    target.transform().SetPosition(c.target);

    auto handle = host->StartRoutine(Blocks::RotateCameraToTarget(&camera, &target, 0.5f, {}));
    // With the step taken at the start, 14 more make 15 of the 30 steps in 0.5 s. Pitch, in y,
    // must by then have left 30 degrees without having reached level.
    world.StepFrames(14);
    Engine::Vec2 midway = YawPitch(camera);
    EXPECT_GT(midway.y, 1.f) << "levelled before the turn's end";
    EXPECT_LT(midway.y, 29.f);
    world.StepFrames(16);
    EXPECT_FALSE(handle.running());
    // Angles read back may come out near 360 instead of 0, so pitch and roll are wrapped before
    // they are compared with zero.
    Engine::Vec3 euler = camera.transform().eulerAngles();
    EXPECT_NEAR(Engine::Math::WrapAngle(euler.x), 0.f, 1e-3f) << "pitch";
    EXPECT_NEAR(Engine::Math::WrapAngle(euler.z), 0.f, 1e-3f) << "roll";
    EXPECT_NEAR(YawPitch(camera).x, c.expectedYaw, 1e-2f);
}

// The first two targets lie 500 units above or below and just 10 units away sideways. Aiming
// straight at them would leave the camera almost vertical, so they show that height is left out of
// the heading.
INSTANTIATE_TEST_SUITE_P(Cases, CameraTurn,
                         ::testing::Values(TurnCase{"FarAbove", {0.f, 500.f, 10.f}, 0.f},
                                           TurnCase{"FarBelow", {10.f, -500.f, 0.f}, 90.f},
                                           TurnCase{"BehindToTheLeft", {-5.f, 1.6f, -5.f}, -135.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlocksTest, ZeroDurationTurnsAtOnceAndMissingEndsDoNothing) {
    auto& camera = world.CreateObject("Camera");
    camera.transform().SetRotation(Engine::Math::Euler(30.f, 0.f, 0.f));
    auto& target = world.CreateObject("Target");
    target.transform().SetPosition({5.f, 0.f, 0.f});
    EXPECT_FALSE(host->StartRoutine(Blocks::RotateCameraToTarget(&camera, nullptr, 0.5f, {})).running());
    EXPECT_FALSE(host->StartRoutine(Blocks::RotateCameraToTarget(nullptr, &target, 0.5f, {})).running());
    // Pitch is still the 30 degrees set above, which shows that the call without a target did not
    // level the camera before giving up.
    EXPECT_NEAR(YawPitch(camera).y, 30.f, 1e-3f);
    EXPECT_FALSE(host->StartRoutine(Blocks::RotateCameraToTarget(&camera, &target, 0.f, {})).running());
    EXPECT_NEAR(YawPitch(camera).x, 90.f, 1e-3f);
    EXPECT_NEAR(YawPitch(camera).y, 0.f, 1e-3f);
}

// A camera mounted on a player body splits its turn: the body takes the heading, the camera keeps
// a level local rotation, and the controller's stored pitch is set to match. If the stored pitch
// stayed at 25, it would disagree with the levelled camera.
TEST_F(BlocksTest, TheTurnedHeadingGoesToTheBodyAndTheLevelPitchToTheController) {
    auto& body = world.CreateObject("Player");
    body.transform().SetRotation(Engine::Math::Euler(0.f, 10.f, 0.f));
    auto* controller = body.AddComponent<SimpleFPSController>();
    auto& camera = world.CreateObject("Camera", &body.transform());
    camera.transform().SetLocalRotation(Engine::Math::Euler(25.f, 0.f, 0.f));
    // Gives the controller the same pitch as the camera, so the zero read at the end must have
    // been written by the turn and is not just a default.
    controller->SetRotationX(25.f);
    auto& target = world.CreateObject("Target");
    target.transform().SetPosition({-3.f, 8.f, 3.f});
    auto& loose = world.CreateObject("Loose camera");

    host->StartRoutine(Blocks::RotateCameraToTarget(&camera, &target, 0.f, controller));
    // The target is at x -3 and z 3 from the origin, where body and camera stand, so the heading
    // is -45 degrees. Its height of 8 must not show up as pitch.
    EXPECT_NEAR(YawPitch(body).x, -45.f, 1e-3f);
    EXPECT_NEAR(Engine::Math::Angle(camera.transform().localRotation(), Engine::Math::kIdentity), 0.f, 1e-2f);
    EXPECT_NEAR(YawPitch(camera).x, -45.f, 1e-3f);
    EXPECT_FLOAT_EQ(controller->RotationX(), 0.f);

    // A camera outside the controller's body turns alone.
    body.transform().SetRotation(Engine::Math::Euler(0.f, 10.f, 0.f));
    host->StartRoutine(Blocks::RotateCameraToTarget(&loose, &target, 0.f, controller));
    EXPECT_NEAR(YawPitch(body).x, 10.f, 1e-3f);
}

TEST_F(BlocksTest, PlacementMovesOnlyThePosition) {
    auto& player = world.CreateObject("Player");
    player.transform().SetRotation(Engine::Math::Euler(0.f, 70.f, 0.f));
    auto& spot = world.CreateObject("Spot");
    spot.transform().SetPosition({4.f, 0.5f, -2.f});
    spot.transform().SetRotation(Engine::Math::Euler(0.f, 180.f, 0.f));
    // A missing spot leaves the player where it was, at the origin. The call after it uses a real
    // spot, whose rotation of 180 degrees must not replace the player's 70.
    Blocks::PlacePlayer(&player, nullptr);
    EXPECT_EQ(player.transform().position(), Engine::Vec3(0.f));
    Blocks::PlacePlayer(&player, &spot);
    EXPECT_EQ(player.transform().position(), Engine::Vec3(4.f, 0.5f, -2.f));
    EXPECT_NEAR(YawPitch(player).x, 70.f, 1e-3f);
}

struct LookupCase {
    const char* name;
    std::vector<std::string> objects;  // "simple", "mobile", "inactive simple", in scene order
    int expected;                      // index into objects, -1 for none
};
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class ControllerLookup : public BlocksTest, public ::testing::WithParamInterface<LookupCase> {};

// Creates the listed objects in order and expects the first active controller of either type. For
// an inactive simple one followed by a mobile one, the answer is index 1.
TEST_P(ControllerLookup, EitherControllerWhicheverTheSearchMeetsFirst) {
    const LookupCase& c = GetParam();
    // Inactive controllers are recorded too, so positions here match those in the case's object
    // list and the expected index can be used directly.
    std::vector<Engine::Component*> made;
    for (const auto& kind : c.objects) {
        auto& o = world.CreateObject(kind);
        if (kind == "mobile")
            made.push_back(o.AddComponent<Brevmoor::Player::MobileFirstPersonController>());
        else
            made.push_back(o.AddComponent<SimpleFPSController>());
        if (kind == "inactive simple") o.SetActive(false);
    }
    Engine::Component* expected = c.expected < 0 ? nullptr : made[c.expected];
    EXPECT_EQ(ControlSet::FindPlayerController(world, Engine::Include::ActiveOnly), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerLookup,
    ::testing::Values(LookupCase{"SimpleOnly", {"simple"}, 0}, LookupCase{"MobileOnly", {"mobile"}, 0},
                      LookupCase{"MobileBeforeSimple", {"mobile", "simple"}, 0},
                      LookupCase{"InactiveOnesAreSkipped", {"inactive simple", "mobile"}, 1},
                      LookupCase{"None", {"inactive simple"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The set works on the references handed to it: after FindMissing the local controller variable
// itself points to the mobile controller. Empty references are filled from the world, and one that
// is already set is kept even though another component of its type exists.
TEST_F(BlocksTest, ControlSetFindsWhatIsMissingAndSwitchesWhatIsThere) {
    auto* mobile = world.CreateObject("Player").AddComponent<Brevmoor::Player::MobileFirstPersonController>();
    auto* look = world.CreateObject("Look").AddComponent<Brevmoor::UI::SwipeLookController>();
    auto* otherLook = world.CreateObject("Look 2").AddComponent<Brevmoor::UI::SwipeLookController>();
    ComponentRef<Engine::Component> controller;
    ComponentRef<Brevmoor::UI::VirtualJoystick> joystick;
    ComponentRef<Brevmoor::UI::SwipeLookController> lookRef = otherLook;  // configured: kept
    ControlSet set{controller, joystick, lookRef};
    set.FindMissing(world);
    EXPECT_EQ(controller.get(), mobile);
    // The world holds no joystick, so the search leaves this reference empty, and the switching
    // below has to cope with that.
    EXPECT_FALSE(joystick);
    EXPECT_EQ(lookRef.get(), otherLook);
    set.SetEnabled(false);  // no joystick: skipped
    EXPECT_FALSE(mobile->enabled());
    EXPECT_FALSE(otherLook->enabled());
    // The first look controller is not the one the set refers to, so switching the set off must
    // leave it enabled.
    EXPECT_TRUE(look->enabled());
    set.SetEnabled(true);
    EXPECT_TRUE(mobile->enabled());
    EXPECT_TRUE(otherLook->enabled());
}

}  // namespace
