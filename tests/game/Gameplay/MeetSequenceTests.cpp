/*
 * Checks the meet sequence in two ways: a timeline from the tap to the return of the controls, and
 * the handover to whichever first-person controller the player carries. LoadMeet builds the same
 * scene for both with the controller type swapped in, and Controller and Unlocked hide which type
 * it is. The handover test first gives the controller a pitch of its own, so that a stale pitch or
 * heading shows once it writes the camera again.
 */
#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/Reflect.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/MeetSequence.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Player::MobileFirstPersonController;
using namespace SequenceTest;

namespace {

/// The player faces 30 degrees right; the figure stands ahead to the left, at a heading of -45.
constexpr float kFigureYaw = -45.f;

class MeetTest : public SequenceWorld {
protected:
    // Edits the shared player text so that its other fields stay the same for either controller.
    // Both search strings have to occur in kPlayer exactly as written: otherwise find returns npos
    // and std::string::replace throws std::out_of_range.
    void LoadMeet(const std::string& controller) {
        auto replace = [](std::string& s, const std::string& from, const std::string& to) {
            s.replace(s.find(from), from.size(), to);
        };
        std::string player = kPlayer;
        replace(player, R"("type": "SimpleFPSController")", R"("type": ")" + controller + "\"");
        replace(player, R"("position": [0, 1, 0])", R"("position": [0, 1, 0], "rotation": [0, 30, 0])");
        Load(Scene({player, Canvas({kControls, StartButton("meet"), kClearOverlay}), R"(
          {"name": "Figure", "id": "figure", "position": [-4, 1.7, 4]},
          {"name": "Meet", "id": "meet", "active": false, "components": [
            {"type": "MeetSequence", "lookTarget": {"ref": "figure"}, "blackScreen": {"ref": "overlay"}}]})"}));
    }
    // Gives the common base pointer, trying the simple controller first. It is null if the player
    // has neither, so the scene has to provide one of the two.
    Engine::Component* Controller() {
        auto& player = Obj("player");
        if (auto* s = player.GetComponent<SimpleFPSController>()) return s;
        return player.GetComponent<MobileFirstPersonController>();
    }
    bool Unlocked() {
        return Controller()->enabled() && Get<Brevmoor::UI::VirtualJoystick>("stick")->enabled() &&
               Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
    /// A finger on the look zone, moved by `step` pixels in each of `frames` frames.
    void Swipe(Engine::Vec2 step, int frames) {
        // The world steps after each injected event, so a swipe takes frames + 2 steps: 12 for the
        // ten-frame look down.
        Engine::Vec2 at{960.f, 400.f};
        Engine::Input::InjectPointer(1, Engine::PointerPhase::Down, at);
        world.Step(kFrame);
        for (int i = 0; i < frames; ++i) {
            at += step;
            Engine::Input::InjectPointer(1, Engine::PointerPhase::Move, at);
            world.Step(kFrame);
        }
        Engine::Input::InjectPointer(1, Engine::PointerPhase::Up, at);
        world.Step(kFrame);
    }
};

TEST_F(MeetTest, DarkThenTheTurnThenClearThenTheControls) {
    LoadMeet("SimpleFPSController");
    world.Step(kFrame);
    const float startYaw = YawPitch(Obj("camera")).x;
    ASSERT_NEAR(startYaw, 30.f, 1e-3f);
    Tap({640, 360});
    const double origin = world.time() - kFrame;
    EXPECT_FALSE(Controller()->enabled());

    ExpectAt(TimeWhen([&] { return Overlay().alpha == 1.f; }) - origin, 1.5, 1, "black");
    auto turned = [&] { return YawPitch(Obj("camera")).x; };
    // Black comes at 1.5 s and meetDuration holds it for 3 s, so the view leaves 30 degrees at 4.5
    // s. The turn covers 75 degrees in 0.5 s, and a 1.5 s fade from 5.0 gives the 6.5 below.
    ExpectAt(TimeWhen([&] { return std::abs(turned() - startYaw) > 1e-2f; }) - origin, 4.5, 2, "turn begins");
    EXPECT_EQ(Overlay().alpha, 1.f) << "turned in the dark";
    ExpectAt(TimeWhen([&] { return std::abs(turned() - kFigureYaw) < 1e-3f; }) - origin, 5.0, 3, "turned");
    ExpectAt(TimeWhen([&] { return Overlay().alpha == 0.f; }) - origin, 6.5, 4, "clear");
    // A clear screen isn't yet the end: the controls follow 0.1 s later.
    EXPECT_FALSE(Controller()->enabled());
    ExpectAt(TimeWhen([&] { return Unlocked(); }) - origin, 6.6, 5, "controls back");
    EXPECT_FALSE(Overlay().blocksInput);
    auto dump = Engine::Registry::Dump(*Get<Brevmoor::Gameplay::MeetSequence>("meet"));
    EXPECT_EQ(dump["meetDuration"], 3.f);
    EXPECT_EQ(dump["playerCamera"], "camera");
    EXPECT_EQ(dump["playerController"]["type"], "SimpleFPSController");
}

struct HandoverCase {
    const char* name;
    const char* controller;
};
void PrintTo(const HandoverCase& c, std::ostream* os) {
    *os << c.name;
}

class MeetHandover : public MeetTest, public ::testing::WithParamInterface<HandoverCase> {};

// Once the controls are back the controller writes the camera from its own pitch and the body's
// heading: both must be the turned view's, or the view snaps back to where the player looked.
TEST_P(MeetHandover, TheControllerGoesOnFromTheTurnedView) {
    LoadMeet(GetParam().controller);
    world.Step(kFrame);
    Swipe({0.f, -48.f}, 10);  // looks down at the floor
    const float lookedDown = YawPitch(Obj("camera")).y;
    // Without a real pitch beforehand, the later check for a pitch of 0 would prove nothing.
    ASSERT_GT(lookedDown, 5.f);

    Tap({640, 360});
    ASSERT_GT(TimeWhen([&] { return Unlocked(); }, 8.0), 0.0);
    // Gives the controller a few frames to write the camera itself, so the checks see its view and
    // not what the sequence left.
    world.StepFrames(3);
    EXPECT_NEAR(YawPitch(Obj("camera")).x, kFigureYaw, 1e-2f);
    EXPECT_NEAR(YawPitch(Obj("camera")).y, 0.f, 1e-2f);
    EXPECT_NEAR(YawPitch(Obj("player")).x, kFigureYaw, 1e-2f) << "the body took the heading";

    Swipe({24.f, 0.f}, 1);  // a small look to the right goes on from the figure
    world.StepFrames(5);
    const Engine::Vec2 after = YawPitch(Obj("camera"));
    // A controller that kept the old heading would be near 30, some 75 degrees off, so the 5
    // degree window tells a small look from a snap back.
    EXPECT_GT(after.x, kFigureYaw + 0.1f);
    EXPECT_LT(after.x, kFigureYaw + 5.f);
    EXPECT_NEAR(after.y, 0.f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeetHandover,
                         ::testing::Values(HandoverCase{"Simple", "SimpleFPSController"},
                                           HandoverCase{"Mobile", "MobileFirstPersonController"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
