#include <ostream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/HideSequence.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Gameplay::HideSequence;
using namespace SequenceTest;

namespace {

struct HideCase {
    const char* name;
    bool lookTarget;
    double clear, footstepsEnd, next;  // nominal times; the turn moves the later ones by 0.5 s
    // Goes to ExpectAt with the clear time; the later stages add 1, 2 and 3 to it. The turn is one
    // more stage, hence 4 against 3.
    int blocksToClear;
};
void PrintTo(const HideCase& c, std::ostream* os) {
    *os << c.name;
}

class HideTimeline : public SequenceWorld, public ::testing::WithParamInterface<HideCase> {
protected:
    // True only when all three are off, so a sequence that leaves the stick or the swipe zone
    // working fails the test.
    bool Locked() {
        return !Get<SimpleFPSController>("player")->enabled() &&
               !Get<Brevmoor::UI::VirtualJoystick>("stick")->enabled() &&
               !Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
};

TEST_P(HideTimeline, DarkMoveAndTurnThenFootstepsThenDarkForTheNextSequence) {
    const HideCase& c = GetParam();
    WriteSilentWav("sounds/footsteps.wav", 2.0);  // shorter than the five seconds: it loops
    Load(Scene({kPlayer, Canvas({kControls, StartButton("hide"), kClearOverlay}),
                R"(
      {"name": "Wardrobe", "id": "spot", "position": [5, 1, 5], "rotation": [0, 180, 0]},
      {"name": "Keyhole", "id": "keyhole", "position": [9, 3, 5]},
      {"name": "Next", "id": "next", "active": false},
      {"name": "Hide", "id": "hide", "active": false, "components": [
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "HideSequence", "finalSequenceObject": {"ref": "next"}, "targetPosition": {"ref": "spot"},
         )" + std::string(c.lookTarget ? R"("lookTarget": {"ref": "keyhole"},)" : "") +
                    R"(
         "blackScreen": {"ref": "overlay"}, "footstepsSound": "sounds/footsteps.wav", "volume": 0.5}]})"}));
    world.Step(kFrame);
    const Engine::Vec2 heading = YawPitch(Obj("camera"));
    Tap({640, 360});
    const double origin = world.time() - kFrame;
    ASSERT_TRUE(Locked());
    auto* source = Get<Engine::AudioSource>("hide");

    ExpectAt(TimeWhen([&] { return Overlay().alpha == 1.f; }) - origin, 1.5, 1, "black");
    ExpectAt(TimeWhen([&] { return Obj("player").transform().position() == Engine::Vec3(5, 1, 5); }) - origin,
             1.5, 2, "placed");
    EXPECT_NEAR(YawPitch(Obj("player")).x, 0.f, 1e-3f) << "placement keeps the body's rotation";
    if (c.lookTarget) {
        ExpectAt(TimeWhen([&] { return std::abs(YawPitch(Obj("camera")).x - 90.f) < 1e-3f; }) - origin, 2.0,
                 3, "turned");
        EXPECT_NEAR(YawPitch(Obj("camera")).y, 0.f, 1e-3f) << "a level view";
    }
    ExpectAt(TimeWhen([&] { return Overlay().alpha == 0.f; }) - origin, c.clear, c.blocksToClear, "clear");
    EXPECT_NEAR(YawPitch(Obj("player")).x, 0.f, 1e-3f) << "only the camera turned, not the body";
    ExpectAt(TimeWhen([&] { return source->isPlaying(); }) - origin, c.clear, c.blocksToClear + 1,
             "footsteps");
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    ExpectAt(TimeWhen([&] { return !source->isPlaying(); }) - origin, c.footstepsEnd, c.blocksToClear + 2,
             "footsteps cut");
    ASSERT_TRUE(source->clip);
    EXPECT_TRUE(source->loop) << "the clip and looping stay as set";
    ExpectAt(TimeWhen([&] { return Obj("next").activeSelf(); }) - origin, c.next, c.blocksToClear + 3,
             "next sequence");
    if (!c.lookTarget) {
        EXPECT_NEAR(YawPitch(Obj("camera")).x, heading.x, 1e-3f) << "turned without a look target";
    }

    // Never given back: locked and dark for whatever follows.
    world.StepSeconds(2.0);
    EXPECT_TRUE(Locked());
    EXPECT_EQ(Overlay().alpha, 1.f);
    EXPECT_TRUE(Overlay().blocksInput);
}

// Footsteps end 5 s after the clear (6.5 + 5 = 11.5) and the next sequence starts one 1.5 s fade
// later (13.0). Without the turn all three times are 0.5 s earlier.
INSTANTIATE_TEST_SUITE_P(Cases, HideTimeline,
                         ::testing::Values(HideCase{"WithALookTarget", true, 6.5, 11.5, 13.0, 4},
                                           HideCase{"WithoutALookTarget", false, 6.0, 11.0, 12.5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class HideTest : public SequenceWorld {};

// Without a fade the player is placed in the frame the hide starts, while the controller's last
// move may still be pending (a frame with no physics step before it): the placement holds,
// whichever frame of the step rhythm the tap falls in.
class HideWithoutAFade : public SequenceWorld, public ::testing::WithParamInterface<int> {};

TEST_P(HideWithoutAFade, ThePlacementHolds) {
    Load(Scene({kPlayer, Canvas({kControls, StartButton("hide")}), R"(
      {"name": "Wardrobe", "id": "spot", "position": [5, 1, 5]},
      {"name": "Hide", "id": "hide", "active": false, "components": [
        {"type": "HideSequence", "targetPosition": {"ref": "spot"}, "fadeDuration": 0}]})"}));
    world.StepFrames(GetParam() + 1, kFrame);
    Tap({640, 360});
    ASSERT_FALSE(Get<SimpleFPSController>("player")->enabled());
    world.StepSeconds(0.5);
    EXPECT_EQ(Obj("player").transform().position(), Engine::Vec3(5, 1, 5));
}

INSTANTIATE_TEST_SUITE_P(StartFrames, HideWithoutAFade, ::testing::Range(0, 6));

// The first sequence has no playerTransform, so it finds the player and takes that object's
// controller in place of the decoy. The second is given the decoy's transform too and then keeps
// the configured controller.
TEST_F(HideTest, TakesTheFoundPlayersControllerOverAConfiguredOne) {
    Load(Scene({kPlayer, R"(
      {"name": "Decoy", "id": "decoy", "components": [{"type": "MobileFirstPersonController"}]},
      {"name": "Hide", "id": "hide", "active": false, "components": [
        {"type": "HideSequence", "playerController": {"ref": "decoy", "type": "MobileFirstPersonController"}}]},
      {"name": "Hide with a body", "id": "hide2", "active": false, "components": [
        {"type": "HideSequence", "playerTransform": {"ref": "decoy"},
         "playerController": {"ref": "decoy", "type": "MobileFirstPersonController"}}]})"}));
    world.Step(kFrame);
    Obj("hide").SetActive(true);
    Obj("hide2").SetActive(true);
    auto* hide = Get<HideSequence>("hide");
    EXPECT_EQ(hide->playerTransform.get(), &Obj("player"));
    EXPECT_EQ(hide->playerController.get(), Get<SimpleFPSController>("player"));
    EXPECT_EQ(hide->playerCamera.get(), &Obj("camera"));
    EXPECT_FALSE(Get<SimpleFPSController>("player")->enabled());
    EXPECT_TRUE(Get<HideSequence>("hide2")->playerController ==
                Get<Brevmoor::Player::MobileFirstPersonController>("decoy"));
    // The dump names the controller's concrete type, since the field can hold either kind, and
    // shows the default durations the timeline relies on.
    auto dump = Engine::Registry::Dump(*hide);
    EXPECT_EQ(dump["playerController"]["type"], "SimpleFPSController");
    EXPECT_EQ(dump["fadeDuration"], 1.5f);
    EXPECT_EQ(dump["footstepsDuration"], 5.f);
}

}  // namespace
