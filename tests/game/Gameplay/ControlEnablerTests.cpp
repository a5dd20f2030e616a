/*
 * Checks the component that hands the controls back after something has switched them off. In its
 * second frame it switches on the player controller, the joystick and the look controller and logs
 * the result for each; later checks warn about what is off again and repair it. The tests switch
 * parts off in different ways, step the world at 60 frames a second and compare the enabler's log
 * lines, in the order unlock, player, joystick, look, with texts rebuilt by the helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/ControlEnabler.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::Gameplay::ControlEnabler;
using Brevmoor::Player::MobileFirstPersonController;
using Brevmoor::UI::SwipeLookController;
using Brevmoor::UI::VirtualJoystick;

namespace {

constexpr float kFrame = 1.f / 60.f;
const std::string kUnlock = "[ControlEnabler] Разблокирую управление";

// Takes the state after the switch-on: an object under an inactive parent is logged as
// enabled=True, active=False.
std::string On(const std::string& role, const std::string& name, bool enabled, bool active) {
    return "[ControlEnabler] " + role + " включен: " + name + ", enabled=" + (enabled ? "True" : "False") +
           ", active=" + (active ? "True" : "False");
}
// Takes the state a check found, before its repair: a stick disabled on an active object gives
// enabled=False, active=True.
std::string Blocked(const std::string& role, bool enabled, bool active) {
    return "[ControlEnabler] " + role + " заблокирован! enabled=" + (enabled ? "True" : "False") +
           ", active=" + (active ? "True" : "False");
}
std::string Missing(const std::string& role) {
    return "[ControlEnabler] " + role + " НЕ НАЙДЕН!";
}

class ControlEnablerTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Log::SetEchoToStderr(false); }

    /// The control set on three plain objects (the stick's own reference errors are not ours).
    void BuildControls(bool withLook = true) {
        controller = world.CreateObject("Player").AddComponent<MobileFirstPersonController>();
        stick = world.CreateObject("LeftPanel").AddComponent<VirtualJoystick>();
        // Without it look stays null, so such a test must not use the pointer.
        if (withLook) look = world.CreateObject("RightPanel").AddComponent<SwipeLookController>();
    }
    // The enabler's run begins with the next step, so tests build the controls and switch them off
    // before that.
    ControlEnabler* StartEnabler() { return world.CreateObject("Unlock").AddComponent<ControlEnabler>(); }
    /// The enabler's lines so far, warnings marked.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        // rfind from position 0 can match at the start alone, which makes this a prefix test that
        // drops other components' messages.
        for (auto& l : log.Lines())
            if (l.message.rfind("[ControlEnabler]", 0) == 0)
                out.push_back((l.level == Engine::LogLevel::Warning ? "W " : "") + l.message);
        return out;
    }
    void Seconds(double s) { world.StepSeconds(s, kFrame); }

    Engine::World world;
    // Captures messages whichever world is being stepped, which the test with a second world
    // relies on.
    Engine::LogCapture log;
    MobileFirstPersonController* controller = nullptr;
    VirtualJoystick* stick = nullptr;
    SwipeLookController* look = nullptr;
};

TEST_F(ControlEnablerTest, AfterTwoFramesSwitchesAllOnAndLaterChecksFindNothing) {
    BuildControls();
    controller->SetEnabled(false);  // a sequence took the controls
    stick->SetEnabled(false);
    look->SetEnabled(false);
    StartEnabler();
    world.Step(kFrame);
    // The first frame must leave the controls alone; the unlock belongs to the second.
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(controller->enabled());
    world.Step(kFrame);
    const std::vector<std::string> unlocked = {kUnlock, On("Player Controller", "Player", true, true),
                                               On("Move Joystick", "LeftPanel", true, true),
                                               On("Look Controller", "RightPanel", true, true)};
    EXPECT_EQ(Lines(), unlocked);
    EXPECT_TRUE(controller->enabled() && stick->enabled() && look->enabled());
    // Long enough for the later checks to run, and they add no line while everything is on.
    Seconds(2.0);
    EXPECT_EQ(Lines(), unlocked);
}

TEST_F(ControlEnablerTest, InactiveObjectsAreSwitchedOnUnlessAParentHoldsThemOff) {
    BuildControls();
    controller->object().SetActive(false);
    // The object and the component are both off, so both have to be switched on.
    controller->SetEnabled(false);
    auto* first = StartEnabler();
    world.StepFrames(2);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[1], On("Player Controller", "Player", true, true));
    EXPECT_TRUE(controller->isActiveAndEnabled());
    // Removed so that its remaining checks can't add lines to the second run's.
    world.Destroy(first->object());

    // Under an inactive parent: its own flag goes on, but it stays inactive; each check says so
    // and repeats the repair.
    log.Clear();
    auto& room = world.CreateObject("Room");
    room.SetActive(false);
    controller->transform().SetParent(&room.transform());
    controller->object().SetActive(false);
    StartEnabler();
    world.StepFrames(2);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[1], On("Player Controller", "Player", true, false));
    Seconds(2.0);
    const std::string blocked = "W " + Blocked("Player Controller", true, false);
    std::vector<std::string> lines = Lines();
    // Four lines from the unlock plus one warning from each of three checks make 7; the joystick
    // and the look controller add none.
    EXPECT_EQ(lines.size(), 4u + 3u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), blocked), 3);
    EXPECT_TRUE(controller->object().activeSelf());
}

TEST_F(ControlEnablerTest, MissingLookControllerWarnsOncePerRun) {
    BuildControls(false);
    StartEnabler();
    Seconds(2.0);
    // A missing control is reported at the unlock and not repeated by the checks, unlike a blocked
    // one.
    EXPECT_EQ(Lines(), (std::vector<std::string>{kUnlock, On("Player Controller", "Player", true, true),
                                                 On("Move Joystick", "LeftPanel", true, true),
                                                 "W " + Missing("Look Controller")}));

    // Nothing at all: the three warnings after the unlock line, in the table's order.
    log.Clear();
    Engine::World empty;
    empty.CreateObject("Unlock").AddComponent<ControlEnabler>();
    empty.StepSeconds(2.0, kFrame);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{kUnlock, "W " + Missing("Player Controller"),
                                        "W " + Missing("Move Joystick"), "W " + Missing("Look Controller")}));
    // Makes the fixture's world current again after the second one was in use.
    world.MakeCurrent();
}

TEST_F(ControlEnablerTest, OnlyTheFirstPlayerControllerOfTheSearchIsHandled) {
    auto& desk = world.CreateObject("DesktopPlayer");
    desk.AddComponent<SimpleFPSController>()->SetEnabled(false);
    auto* touch = world.CreateObject("TouchPlayer").AddComponent<MobileFirstPersonController>();
    touch->SetEnabled(false);
    stick = world.CreateObject("LeftPanel").AddComponent<VirtualJoystick>();
    look = world.CreateObject("RightPanel").AddComponent<SwipeLookController>();
    StartEnabler();
    Seconds(2.0);
    // Two player controllers were disabled but one line reports the role, so the total is still 4
    // and the touch controller stays off.
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[1], On("Player Controller", "DesktopPlayer", true, true));
    EXPECT_TRUE(desk.GetComponent<SimpleFPSController>()->enabled());
    EXPECT_FALSE(touch->enabled());
}

TEST_F(ControlEnablerTest, ChecksRepairWhatIsSwitchedOffAgainAndStopWithTheEnabler) {
    BuildControls();
    auto* enabler = StartEnabler();
    world.StepFrames(2);
    log.Clear();
    // A sequence locks the stick after the unlock: the 0.3 s check repairs it.
    stick->SetEnabled(false);
    // 0.35 s takes in the 0.3 s check. Its warning shows the stick as found, disabled on an active
    // object, and the flag tested afterwards shows the repair.
    Seconds(0.35);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"W " + Blocked("Move Joystick", false, true)}));
    EXPECT_TRUE(stick->enabled());
    // Switched off with its object after that: the 0.5 s check repairs the object too.
    look->object().SetActive(false);
    look->SetEnabled(false);
    Seconds(0.5);
    EXPECT_EQ(Lines().back(), "W " + Blocked("Look Controller", false, false));
    EXPECT_TRUE(look->isActiveAndEnabled());

    // The enabler switched off ends its run: no further check.
    enabler->object().SetActive(false);
    // Switched off once the enabler has stopped, so nothing puts it back until the new run below
    // reaches its second frame.
    controller->SetEnabled(false);
    log.Clear();
    Seconds(2.0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(controller->enabled());
    // Switched on again, a new run from the start.
    enabler->object().SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(Lines().front(), kUnlock);
    EXPECT_TRUE(controller->enabled());
}

TEST_F(ControlEnablerTest, SwitchedOnInASceneFileHandsTheControlsBack) {
    ASSERT_EQ(ControlsTest::LoadControlsScene(world, "Play.json"), "");
    world.Step(kFrame);
    auto* mobile = world.FindFirst<MobileFirstPersonController>();
    auto* stickInScene = world.FindFirst<VirtualJoystick>();
    ASSERT_TRUE(mobile && stickInScene);
    // Two ways of being off: here the component is disabled, on the next line the whole object is
    // made inactive.
    mobile->SetEnabled(false);
    stickInScene->object().SetActive(false);
    world.FindByIdOrPath("unlock")->SetActive(true);
    Seconds(2.0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{kUnlock, On("Player Controller", "Player", true, true),
                                                 On("Move Joystick", "LeftPanel", true, true),
                                                 On("Look Controller", "RightPanel", true, true)}));
    EXPECT_TRUE(mobile->isActiveAndEnabled());
    EXPECT_TRUE(stickInScene->isActiveAndEnabled());
}

}  // namespace
