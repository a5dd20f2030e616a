/*
 * Runs the security camera montage in a scene built from JSON and checks what the player would
 * notice: which camera feeds the shared texture, the clock stamp, the blinking mark, and the
 * controls being taken and given back. MontageOptions holds what a test wants changed,
 * MontageScene turns it into scene text, and LoadMontage swaps that into the fixture's world so
 * that table rows can follow one another. Switching the montage's object on starts it; the tests
 * then step the world and sample its state.
 */
#include "game/Gameplay/SecurityCameraSystem.h"

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/SecurityCameraTest.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Gameplay::SecurityCameraSystem;
using Brevmoor::Gameplay::SecurityCameraTest;
using SequenceTest::kFrame;

namespace {

// The defaults give the standard run of three cameras, so a test sets just what differs. The text
// fields go into the JSON as they stand and have to be valid at their place in it.
struct MontageOptions {
    int cameras = 3;
    std::string cameraList;  // refs of securityCameras; default: every camera
    std::string displayTimes = "[3, 3, 3]";
    std::string extraFields;  // more fields of the SecurityCameraSystem, with a leading comma
    bool active = false;      // the montage's object active as the scene loads
    bool joystick = true;
    std::string player = SequenceTest::kPlayer;
    std::string more;  // more root objects, with a leading comma
};

// The player and touch controls, the montage's screen (feed, REC mark, stamp) on the canvas, the
// cameras (switched off, as a scene keeps them) and the montage's object.
std::string MontageScene(const MontageOptions& o) {
    // Each entry in cameras starts with a comma because it follows the canvas object; refs has
    // commas between entries only, as it fills an array of its own.
    std::string cameras, refs;
    for (int i = 1; i <= o.cameras; ++i) {
        const std::string id = "cam" + std::to_string(i);
        cameras += R"(, {"name": "Cam )" + std::to_string(i) + R"(", "id": ")" + id + R"(", "position": [)" +
                   std::to_string(i * 4) +
                   R"(, 3, -4], "components": [{"type": "Camera", "enabled": false}]})";
        refs += (i > 1 ? ", " : "") + std::string(R"({"ref": ")") + id + R"("})";
    }
    // Without the joystick the scene still needs a look zone, which ControlsOn and ControlsOff
    // both read.
    std::string controls = o.joystick ? SequenceTest::kControls : R"(
      {"name": "Look", "id": "look", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1]},
        {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "SwipeLookController"}]})";
    // extraFields comes last in the component so that its keys override those written before it.
    // cameraList replaces the refs as a whole, which lets a row put null into the array.
    return R"({"renderTextures": {"securityFeed": {"width": 320, "height": 180}}, "objects": [)" + o.player +
           R"(, {"name": "Canvas", "id": "canvas", "components": [{"type": "Canvas", "renderMode": "overlay"}],
            "children": [)" +
           controls + R"(,
        {"name": "CameraUI", "id": "cameraUI", "active": false, "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
         "children": [
           {"name": "Feed", "id": "feed", "components": [
             {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}, {"type": "RawImage"}]},
           {"name": "Rec", "id": "rec", "components": [
             {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [80, -60],
              "sizeDelta": [40, 40]}, {"type": "Image", "color": [1, 0, 0, 1]}]},
           {"name": "Stamp", "id": "stamp", "components": [
             {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-300, 60],
              "sizeDelta": [560, 60]}, {"type": "TextLabel"}]}]}]})" +
           cameras + R"(,
      {"name": "Montage", "id": "montage", "active": )" +
           (o.active ? "true" : "false") + R"(, "components": [
        {"type": "SecurityCameraSystem", "securityCameras": [)" +
           (o.cameraList.empty() ? refs : o.cameraList) + R"(], "cameraDisplayTimes": )" + o.displayTimes +
           R"(, "renderTexture": "securityFeed", "cameraUI": {"ref": "cameraUI"}, "cameraDisplay": {"ref": "feed"},
         "recIndicator": {"ref": "rec"}, "dateTimeText": {"ref": "stamp"})" +
           o.extraFields + "}]}" + o.more + "]}";
}

class Montage : public SequenceTest::SequenceWorld {
protected:
    SecurityCameraSystem* montage = nullptr;

    /// Replaces whatever scene is loaded (table rows share the fixture's World).
    void LoadMontage(const MontageOptions& o = {}) {
        for (Engine::Scene* s : world.scenes())
            if (s != &world.persistentScene()) world.UnloadScene(*s);
        world.Step(kFrame);
        Load(MontageScene(o));
        montage = Get<SecurityCameraSystem>("montage");
        ASSERT_NE(montage, nullptr);
        world.Step(kFrame);
    }
    Engine::Camera* Cam(int i) { return Get<Engine::Camera>("cam" + std::to_string(i)); }
    /// The one camera on (1-based), 0 for none, -1 for more than one.
    int CameraOn(int count) {
        // The first camera found sets its index, and a further one turns that into -1, which then
        // stays: with 1 and 3 on, it goes 1, 1, -1.
        int on = 0;
        for (int i = 1; i <= count; ++i)
            if (Cam(i)->enabled()) on = on ? -1 : i;
        return on;
    }
    std::string Stamp() { return Get<Engine::TextLabel>("stamp")->GetText(); }
    bool RecOn() { return Get<Engine::Image>("rec")->enabled(); }
    // Accepts either controller type by name and needs one of them on the player. A scene with no
    // joystick counts as having it on, so the check also serves the test that leaves it out; an
    // inactive joystick is still found.
    bool ControlsOn() {
        auto* player = Obj("player").GetComponentByName("SimpleFPSController");
        if (!player) player = Obj("player").GetComponentByName("MobileFirstPersonController");
        auto* stick = world.FindFirst<Brevmoor::UI::VirtualJoystick>(Engine::Include::Inactive);
        return player->enabled() && (!stick || stick->enabled()) &&
               Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
    // Not the opposite of ControlsOn: with one control on and another off, both are false. The
    // joystick isn't looked at here.
    bool ControlsOff() {
        auto* player = Obj("player").GetComponentByName("SimpleFPSController");
        if (!player) player = Obj("player").GetComponentByName("MobileFirstPersonController");
        return !player->enabled() && !Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
    Engine::RenderTexture* Feed() { return Engine::RenderTexture::Find("securityFeed"); }
};

// A change of some observed value and the time it happened, from the montage's start.
struct Change {
    double at;
    std::string what;
};

TEST_F(Montage, ThreeCamerasWithTheClockAndTheBlinkingMark) {
    LoadMontage();
    EXPECT_TRUE(ControlsOn());
    ASSERT_TRUE(RecOn());
    // Drops the lines logged while loading, so the later counts cover the run alone.
    log.Clear();

    Obj("montage").SetActive(true);  // onEnabled starts it; the first step runs in the call
    const double start = world.time();
    EXPECT_TRUE(montage->IsActive());
    EXPECT_TRUE(ControlsOff());
    EXPECT_TRUE(Obj("cameraUI").activeSelf());
    EXPECT_EQ(Stamp(), "2024-01-15 14:30:26");  // the first tick comes at once
    EXPECT_FALSE(RecOn());                      // and so does the first flip
    EXPECT_EQ(CameraOn(3), 1);
    EXPECT_EQ(Cam(1)->targetTexture, Feed());
    EXPECT_EQ(Get<Engine::RawImage>("feed")->textureObject(), Feed());

    // Seeded with the state checked just above, so the loop adds changes only and entry 0 needs no
    // timing.
    std::vector<Change> cameras{{0, "1"}}, stamps{{0, Stamp()}}, marks{{0, "off"}};
    double hidden = -1, unlocked = -1, idle = -1;
    // Runs past the expected idle time of 9.9 s. A value of -1 marks a moment not yet seen; each
    // is then set once, at the first frame that shows it.
    while (world.time() - start < 11.0) {
        world.Step(kFrame);
        const double t = world.time() - start;
        const std::string cam = std::to_string(CameraOn(3));
        if (cam != cameras.back().what) cameras.push_back({t, cam});
        if (Stamp() != stamps.back().what) stamps.push_back({t, Stamp()});
        const std::string mark = RecOn() ? "on" : "off";
        if (mark != marks.back().what) marks.push_back({t, mark});
        if (hidden < 0 && !Obj("cameraUI").activeSelf()) hidden = t;
        if (unlocked < 0 && ControlsOn()) unlocked = t;
        if (idle < 0 && !montage->IsActive()) idle = t;
        if (cam != "0") {
            ASSERT_EQ(Cam(std::stoi(cam))->targetTexture, Feed());
        }
    }
    // Camera 1 from 0 to 3 s, pause to 3.1; camera 2 to 6.1, pause to 6.2; camera 3 to 9.2.
    const std::vector<std::pair<double, std::string>> expectedCameras = {{0, "1"},   {3.0, "0"}, {3.1, "2"},
                                                                         {6.1, "0"}, {6.2, "3"}, {9.2, "0"}};
    // Fatal, because the loop below indexes expectedCameras by the size of cameras.
    ASSERT_EQ(cameras.size(), expectedCameras.size());
    for (size_t i = 1; i < cameras.size(); ++i) {
        EXPECT_EQ(cameras[i].what, expectedCameras[i].second) << i;
        ExpectAt(cameras[i].at, expectedCameras[i].first, static_cast<int>(i), "camera change");
    }
    // The display goes as camera 3 ends, with no pause after it; the controls return 0.5 s later
    // and the montage turns idle 0.2 s after that.
    ExpectAt(hidden, 9.2, 5, "display hidden");
    ExpectAt(unlocked, 9.7, 6, "controls back");
    ExpectAt(idle, 9.9, 7, "idle");
    EXPECT_EQ(log.Messages(Engine::LogLevel::Warning).size(), 0u);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), 0u);

    // One second a tick of game time, from 14:30:26 to the last tick before the display went.
    ASSERT_EQ(stamps.size(), 10u);
    for (size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(stamps[i].what, "2024-01-15 14:30:" + std::to_string(26 + i)) << i;
        // The allowance stays at about one frame however late the tick is, so a clock that loses a
        // frame on each tick fails.
        EXPECT_NEAR(stamps[i].at, double(i), kFrame + 1e-3) << i;
    }
    // Off for the first second, on for the next, ...; the last flip (at 9 s) is what stays.
    ASSERT_EQ(marks.size(), 10u);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].what, i % 2 ? "on" : "off") << i;
        EXPECT_NEAR(marks[i].at, double(i), kFrame + 1e-3) << i;
    }
    EXPECT_TRUE(RecOn());

    // A mark that was off starts with an on phase; the stamp starts afresh.
    Get<Engine::Image>("rec")->SetEnabled(false);
    // The first run is over, so this start is accepted. Its immediate flip turns the mark on this
    // time, and the clock goes back to :26 instead of going on from :35.
    montage->StartCameraSystem();
    EXPECT_TRUE(RecOn());
    EXPECT_EQ(Stamp(), "2024-01-15 14:30:26");
    world.StepSeconds(1.0, kFrame);
    EXPECT_FALSE(RecOn());
}

TEST_F(Montage, CamerasShownFollowTheDisplayTimesAndSkipMissingOnes) {
    const struct {
        const char* name;
        int cameras;
        const char* list;  // empty: every camera
        const char* times;
        std::vector<int> shown;
        // Displays plus pauses of 0.1 s. Five cameras: 3 x 3 + 3 x 0.1 = 9.3, one pause more than
        // a list of three needs. One missing: 2 x 3 + 2 x 0.1 = 6.2, so its 3 s are dropped. Times
        // [1, 2, 3] with two cameras: 1 + 0.1 + 2 = 3.1, the third time unused.
        double hidden;
        // An index into the configured list with missing entries counted: when cameras 1 and 3 are
        // shown it ends at 2.
        int lastIndex;
    } cases[] = {
        {"five cameras, three times: the pause still follows the third",
         5,
         "",
         "[3, 3, 3]",
         {1, 2, 3},
         9.3,
         2},
        {"a missing camera is skipped without its wait",
         3,
         R"({"ref": "cam1"}, null, {"ref": "cam3"})",
         "[3, 3, 3]",
         {1, 3},
         6.2,
         2},
        {"more times than cameras", 2, "", "[1, 2, 3]", {1, 2}, 3.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MontageOptions o;
        o.cameras = c.cameras;
        o.cameraList = c.list;
        o.displayTimes = c.times;
        LoadMontage(o);
        Engine::World& w = world;
        Obj("montage").SetActive(true);
        const double start = w.time();
        std::vector<int> shown{CameraOn(c.cameras)};
        double hidden = -1;
        while (w.time() - start < 12.0) {
            w.Step(kFrame);
            const int on = CameraOn(c.cameras);
            ASSERT_GE(on, 0) << "two cameras on at once";
            // Pauses give 0 and are passed over, and a camera is added once per showing, so the
            // list holds just the order of cameras.
            if (on && on != shown.back()) shown.push_back(on);
            if (hidden < 0 && !Obj("cameraUI").activeSelf()) hidden = w.time() - start;
        }
        EXPECT_EQ(shown, c.shown);
        ExpectAt(hidden, c.hidden, 6, "display hidden");
        EXPECT_FALSE(montage->IsActive());
        EXPECT_EQ(montage->CurrentCameraIndex(), c.lastIndex);
    }
}

// The three ways to stop have to leave the same state, and each row then starts a new run so that
// leftovers of the stopped one would show.
TEST_F(Montage, ForcedStopOrSwitchingOffEndsItCleanlyAndAStartWorksAgain) {
    enum Stop { Forced, FromTester, SwitchedOff };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {{"forced stop", Forced},
                 {"forced stop from the test component", FromTester},
                 {"object switched off", SwitchedOff}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture caseLog;
        MontageOptions o;
        o.more = R"(, {"name": "Tester", "id": "tester", "components": [
            {"type": "SecurityCameraTest", "cameraSystem": {"ref": "montage"}}]})";
        LoadMontage(o);
        Engine::World& w = world;
        Obj("montage").SetActive(true);
        // Camera 2 is on from 3.1 to 6.1 s, so 4 s stops the run in mid-display, with the texture
        // still assigned.
        w.StepSeconds(4.0, kFrame);  // camera 2 is on
        ASSERT_EQ(CameraOn(3), 2);
        // Kept from before the stop. The 3 s wait below would bring three more ticks, and three
        // flips, an odd number, would leave the mark changed.
        const std::string stamp = Stamp();
        const bool mark = RecOn();
        if (c.stop == Forced) montage->ForceStopCameraSystem();
        if (c.stop == FromTester) Get<SecurityCameraTest>("tester")->ForceStopCameraSystem();
        if (c.stop == SwitchedOff) Obj("montage").SetActive(false);
        EXPECT_FALSE(montage->IsActive());
        EXPECT_FALSE(Obj("cameraUI").activeSelf());
        EXPECT_EQ(CameraOn(3), 0);  // nothing left rendering into the texture
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Cam(i)->targetTexture, nullptr) << i;
        EXPECT_TRUE(ControlsOn());
        w.StepSeconds(3.0, kFrame);
        EXPECT_EQ(Stamp(), stamp);  // the clock and the blink stopped with it
        EXPECT_EQ(RecOn(), mark);
        EXPECT_TRUE(ControlsOn());

        // Idle again: switching the object on (or a start) plays a new montage.
        if (!Obj("montage").activeSelf())
            Obj("montage").SetActive(true);
        else
            montage->StartCameraSystem();
        EXPECT_TRUE(montage->IsActive());
        EXPECT_EQ(CameraOn(3), 1);
        EXPECT_TRUE(ControlsOff());
        // The capture belongs to this row, so the counts cover its load, stop and restart and
        // nothing from the rows before.
        EXPECT_EQ(caseLog.Count("SecurityCameraSystem"), 0);
        EXPECT_EQ(caseLog.Count("Error "), 0);
        EXPECT_EQ(caseLog.Count("playerController is NULL"), 0);
    }
}

TEST_F(Montage, DestroyedMidRunItGivesBackWhatOutlivesItQuietly) {
    LoadMontage();
    Obj("montage").SetActive(true);
    world.StepSeconds(4.0, kFrame);
    ASSERT_EQ(CameraOn(3), 2);
    log.Clear();
    world.Destroy(Obj("montage"));
    // No step comes between Destroy and these checks, so the clean-up has to be done by the time
    // Destroy returns.
    EXPECT_FALSE(Obj("cameraUI").activeSelf());
    EXPECT_EQ(CameraOn(3), 0);
    EXPECT_TRUE(ControlsOn());

    // Unloaded with its whole scene (the controls and the screen go with it): nothing to report.
    LoadMontage();
    Obj("montage").SetActive(true);
    world.StepSeconds(1.0, kFrame);
    // Loading again unloads the running montage's scene. The log was last cleared before Destroy,
    // so the counts below cover both ways of going.
    LoadMontage();
    for (const char* line :
         {"Camera UI is null!", "playerController is NULL", "moveJoystick is NULL", "lookController is NULL"})
        EXPECT_EQ(log.Count(line), 0) << line;
}

TEST_F(Montage, MissingJoystickIsLoggedAndTheEmergencyRestoreSwitchesEveryControlOn) {
    MontageOptions o;
    o.joystick = false;
    // The mobile controller on the player, and another controller elsewhere, both found by name.
    o.player = R"(
      {"name": "Player", "id": "player", "tag": "Player", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true, "freezeRotation": true},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
        {"type": "MobileFirstPersonController", "playerCamera": {"ref": "camera"}}],
       "children": [{"name": "Main Camera", "id": "camera", "tag": "MainCamera", "position": [0, 0.6, 0],
                     "components": [{"type": "Camera"}]}]},
      {"name": "Spare Player", "id": "spare", "components": [{"type": "SimpleFPSController", "enabled": false}]})";
    LoadMontage(o);
    log.Clear();
    Obj("montage").SetActive(true);
    EXPECT_EQ(Engine::Registry::Dump(*montage)["playerController"]["type"], "MobileFirstPersonController");
    EXPECT_EQ(log.Messages(Engine::LogLevel::Warning), std::vector<std::string>{"moveJoystick is NULL!"});
    EXPECT_TRUE(ControlsOff());
    // Past the unlock at 9.7 s but short of the usual idle time of 9.9 s, so the idle state
    // checked below comes from the restore and not from the end of the run.
    world.StepSeconds(9.75, kFrame);
    EXPECT_EQ(log.Count("moveJoystick is NULL! Cannot restore joystick!"), 1);
    EXPECT_EQ(log.Count("playerController is NULL"), 0);
    EXPECT_EQ(log.Count("lookController is NULL"), 0);
    EXPECT_TRUE(ControlsOn());
    EXPECT_TRUE(Obj("spare").GetComponentByName("SimpleFPSController")->enabled());  // every one, by name
    EXPECT_FALSE(montage->IsActive());  // the restore marks the montage idle
    // Reaches 10.05 s, past the end of the run, where the unlock logs the same line once more.
    world.StepSeconds(0.3, kFrame);
    EXPECT_EQ(log.Count("moveJoystick is NULL! Cannot restore joystick!"), 2);  // the second unlock

    // Called on its own mid-run: controls on, the montage counts as idle (it runs on).
    Obj("spare").GetComponentByName("SimpleFPSController")->SetEnabled(false);
    montage->StartCameraSystem();
    EXPECT_TRUE(ControlsOff());
    ASSERT_TRUE(Engine::Registry::Call(*montage, "EmergencyRestoreControls", {}));
    EXPECT_TRUE(ControlsOn());
    EXPECT_TRUE(Obj("spare").GetComponentByName("SimpleFPSController")->enabled());
    EXPECT_FALSE(montage->IsActive());
    // Idle is just what the montage reports: camera 1 is still on, as the run wasn't stopped.
    EXPECT_EQ(CameraOn(3), 1);
}

// The first tick adds a second before anything is shown, so a configured 14:30:25 appears as :26,
// and the last second of 2023 rolls over into 2024. Seconds may be left out. An hour of 25 or a
// dotted date makes the whole value fall back to the device's clock, the valid half included.
TEST_F(Montage, StampStartsFromTheConfiguredValueOrTheDevicesClock) {
    const struct {
        const char* date;
        const char* time;
        const char* first;  // nullptr: the device's time plus one second
    } cases[] = {
        {"2024-01-15", "14:30:25", "2024-01-15 14:30:26"},
        {"2023-12-31", "23:59:59", "2024-01-01 00:00:00"},
        {"2024-01-15T14:30:25", "", "2024-01-15 14:30:26"},  // ISO 8601 in the date field
        {"2024-02-29", "08:00", "2024-02-29 08:00:01"},
        {"2024-01-15", "25:00:00", nullptr},
        {"15.01.2024", "14:30:25", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        MontageOptions o;
        o.extraFields =
            std::string(R"(, "displayDate": ")") + c.date + R"(", "displayTime": ")" + c.time + "\"";
        LoadMontage(o);
        // Read on either side of the start, so the montage's own reading of the clock has to lie
        // between the two.
        const Engine::DateTime before = Engine::DateTime::Now();
        Obj("montage").SetActive(true);
        const Engine::DateTime after = Engine::DateTime::Now();
        if (c.first) {
            EXPECT_EQ(Stamp(), c.first);
        } else {
            // Formatting drops the milliseconds: the stamp is the whole second after the clock.
            auto shown = Engine::DateTime::Parse(Stamp());
            ASSERT_TRUE(shown.has_value()) << Stamp();
            // 1000 ticks make a second. If the clock says 10:00:00.700, the stamp is 10:00:01, 700
            // ticks below the exact sum of 10:00:01.700; the lower bound leaves room for that and
            // the upper one needs none.
            EXPECT_GE(shown->ticks(), before.AddSeconds(1.0).ticks() - 1000);
            EXPECT_LE(shown->ticks(), after.AddSeconds(1.0).ticks());
        }
        EXPECT_EQ(Engine::Registry::Dump(*montage)["state"]["currentDisplayDateTime"], Stamp());
    }
}

// The first two rows each lack two things: with no cameras and no texture just the camera error
// appears, with no texture and no display just the texture error. That pins down the order of the
// checks.
TEST_F(Montage, StartIsRefusedWithoutCamerasTextureOrDisplay) {
    const struct {
        const char* fields;  // replaces a configured one (the later key wins)
        const char* error;
    } cases[] = {
        {R"(, "securityCameras": [], "renderTexture": null)", "SecurityCameraSystem: No cameras assigned!"},
        {R"(, "renderTexture": null, "cameraDisplay": null)",
         "SecurityCameraSystem: No render texture assigned!"},
        {R"(, "cameraDisplay": null)", "SecurityCameraSystem: No camera display assigned!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Engine::LogCapture caseLog;
        MontageOptions o;
        o.extraFields = c.fields;
        LoadMontage(o);
        Obj("montage").SetActive(true);
        // Gives a repeated or later error time to appear before the lines are counted.
        world.StepFrames(5);
        // Only the first that applies (the player rig's own set-up lines aside).
        EXPECT_EQ(caseLog.Count("SecurityCameraSystem: "), 1);
        EXPECT_EQ(caseLog.Count(c.error), 1);
        EXPECT_FALSE(montage->IsActive());
        EXPECT_TRUE(ControlsOn());
        EXPECT_FALSE(Obj("cameraUI").activeSelf());
    }
}

TEST_F(Montage, TestComponentStartsItASecondAfterItsFirstFrame) {
    MontageOptions o;
    o.active = true;  // already started from onEnabled as the scene loads
    o.more = R"(, {"name": "Tester", "id": "tester", "components": [
        {"type": "SecurityCameraTest", "autoTestOnStart": true}]})";
    // Loaded directly, because the extra step in LoadMontage would come before the time is read
    // and shorten the measured delay.
    Load(MontageScene(o));
    montage = Get<SecurityCameraSystem>("montage");
    ASSERT_TRUE(montage->IsActive());
    const double loaded = world.time();
    const double logged = TimeWhen([&] { return log.Contains("Testing security camera system..."); }, 3.0);
    ExpectAt(logged - loaded, 1.0 + kFrame, 1, "test start");
    EXPECT_EQ(CameraOn(3), 1);  // the second start was ignored: still the first camera of the first run
    // The scene sets no cameraSystem on the tester, so it has to find the montage itself.
    EXPECT_EQ(Get<SecurityCameraTest>("tester")->cameraSystem.get(), montage);

    // Without a montage anywhere.
    Engine::World w;
    Engine::LogCapture caseLog;
    auto* lonely = w.CreateObject("Tester").AddComponent<SecurityCameraTest>();
    w.Step(kFrame);
    lonely->TestCameraSystem();
    lonely->ForceStopCameraSystem();
    // An exact match: the step and both calls together may log this one line and nothing else.
    EXPECT_EQ(caseLog.Messages(), std::vector<std::string>{"SecurityCameraSystem not found!"});
}

}  // namespace
