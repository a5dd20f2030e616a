#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/ui/UiCamera.h"
#include "game/UI/JoystickInputProxy.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::UI::VirtualJoystick;
using ControlsTest::ExpectNear;
using ControlsTest::kStickFinger;
using ControlsTest::kStickPress;
using Engine::PointerPhase;
using Engine::Vec2;

namespace {

class JoystickTest : public ControlsTest::ControlsScene {
protected:
    /// Exact raw input in every frame: no smoothing.
    void BuildUnsmoothed(bool cameraCanvas = false) {
        // With a smoothing speed of 0 the direction reaches its target in the frame that handles
        // the touch, so a test can compare it after a single drag.
        BuildPlayScreen(cameraCanvas, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
        Frame();
    }
    void Press(Vec2 at, int id = kStickFinger) {
        // The touch has to be sent before the frame runs; a direction read between the two calls
        // would still be the old one.
        Touch(id, PointerPhase::Down, at);
        Frame();
    }
    void DragTo(Vec2 at, int id = kStickFinger) {
        Touch(id, PointerPhase::Move, at);
        Frame();
    }
    void Lift(Vec2 at, int id = kStickFinger) {
        Touch(id, PointerPhase::Up, at);
        Frame();
    }
    // The pointer id and the held and dragging flags are read from the reflection dump, so these
    // keys have to match the names the component registers.
    Engine::Json State() { return Engine::Registry::Dump(*joystick)["state"]; }
    bool Tracking() { return State()["hasDraggedBeyondThreshold"]; }
    bool Held() { return State()["isPointerDown"]; }
    /// Where the base's pivot is on the screen.
    Vec2 BackgroundOnScreen() {
        // Passing the canvas's own camera lets the same helper serve the overlay canvas and the
        // camera canvas.
        return Vec2(Engine::WorldToScreen(canvas->worldCamera(), background->position()));
    }
};

TEST_F(JoystickTest, ThresholdDeadZoneAndClampingAlongAFingersPath) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // offsets from the touch-down point, one drag a frame
        Vec2 direction;
        bool tracking;
    };
    // The base reaches 100 px from its centre, so 18 px gives 0.18 and {-30, 40} gives {-0.3,
    // 0.4}. A drag of {300, 300} would be {3, 3} and is cut to length 1, about 0.707 on each axis.
    // The 18 px threshold is measured from the touch-down point, not from the previous frame, and
    // once passed it stays passed until release. The dead zone cuts small values to zero without
    // rescaling the rest: 9 px gives 0, while 11 px gives 0.11.
    const Case cases[] = {
        {"17 px: still a tap", {{17, 0}}, {0, 0}, false},
        {"18 px: tracking", {{18, 0}}, {0.18f, 0}, true},
        {"up and left", {{-30, 40}}, {-0.3f, 0.4f}, true},
        {"far beyond the base: length exactly 1", {{0, -300}}, {0, -1}, true},
        {"diagonal beyond the base", {{300, 300}}, {std::sqrt(0.5f), std::sqrt(0.5f)}, true},
        {"back at the touch-down point keeps tracking", {{40, 0}, {2, 0}}, {0, 0}, true},
        {"below the dead zone after tracking", {{40, 0}, {9, 0}}, {0, 0}, true},
        {"just above the dead zone", {{40, 0}, {11, 0}}, {0.11f, 0}, true},
        {"creeping by small steps stays under the threshold", {{5, 0}, {10, 0}, {17, 0}}, {0, 0}, false},
    };
    BuildUnsmoothed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Press(kStickPress);
        for (Vec2 offset : c.path)
            DragTo(kStickPress + offset);
        ExpectNear(joystick->Direction(), c.direction);
        EXPECT_EQ(Tracking(), c.tracking);
        Lift(kStickPress + c.path.back());
        EXPECT_FALSE(Held());
        // Exact equality on purpose: a release resets the direction to zero rather than to
        // something near it.
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
    }
}

TEST_F(JoystickTest, StickyFingerHoldsAFingerAtTheZonesEdge) {
    struct Case {
        bool sticky;
        Vec2 press, drag, direction;
    };
    // The zone is the left half of the screen: x 0..960, y 0..1080.
    const Case cases[] = {
        {true, {900, 500}, {1500, 500}, {0.6f, 0}},   // held at x = 960
        {false, {900, 500}, {1500, 500}, {1, 0}},     // followed out of the zone
        {true, {300, 1050}, {300, 1300}, {0, 0.3f}},  // top edge
        {true, {50, 500}, {-200, 500}, {-0.5f, 0}},   // left edge
    };
    BuildUnsmoothed();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "sticky " << c.sticky << ", drag to " << c.drag.x << "," << c.drag.y);
        // The flag changes between gestures, while no finger is down, so each case runs under one
        // setting from press to release.
        joystick->stickyFinger = c.sticky;
        Press(c.press);
        DragTo(c.drag);
        ExpectNear(joystick->Direction(), c.direction);
        Lift(c.drag);
    }
}

TEST_F(JoystickTest, FloatingAndFixedVisibility) {
    struct Case {
        bool isFixed;
        float idleAlpha, heldAlpha, releasedAlpha;
        bool followsFinger;
    };
    const Case cases[] = {{false, 0.f, 1.f, 0.f, true}, {true, 1.f, 1.f, 1.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isFixed ? "fixed" : "floating");
        ClearScene();
        BuildPlayScreen(false, [&](VirtualJoystick& j) {
            j.isFixed = c.isFixed;
            j.fixedAnchoredPosition = {250, 250};
        });
        if (!c.isFixed) {
            EXPECT_EQ(group->alpha, 0.f) << "hidden from creation on";
        }
        Frame();
        EXPECT_EQ(group->alpha, c.idleAlpha);
        EXPECT_FALSE(group->blocksInput);
        EXPECT_FALSE(group->interactable);
        Vec2 base = BackgroundOnScreen();
        if (c.isFixed) {
            EXPECT_EQ(background->anchoredPosition(), (Vec2{250, 250}));
        }

        // A tap: shown (under the finger when floating), no movement, hidden again when floating.
        const Vec2 at{600, 700};
        Press(at);
        EXPECT_EQ(group->alpha, c.heldAlpha);
        ExpectNear(BackgroundOnScreen(), c.followsFinger ? at : base, 0.01f);
        DragTo(at + Vec2{0, 17});  // the threshold counts from the touch-down point in both modes
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        EXPECT_FALSE(Tracking());
        Lift(at + Vec2{0, 17});
        EXPECT_EQ(group->alpha, c.releasedAlpha);
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        if (c.isFixed) {
            EXPECT_EQ(background->anchoredPosition(), (Vec2{250, 250}));
        }
    }
}

TEST_F(JoystickTest, SecondFingerNeverTakesOver) {
    BuildUnsmoothed();
    Press(kStickPress);
    DragTo(kStickPress + Vec2{50, 0});
    Vec2 base = BackgroundOnScreen();

    // This point lies inside the zone, so the second finger is turned away because the stick is
    // already held, not because of where it lands.
    Press({700, 300}, 3);
    DragTo({100, 900}, 3);
    ExpectNear(joystick->Direction(), {0.5f, 0});
    ExpectNear(BackgroundOnScreen(), base, 0.01f);
    Lift({100, 900}, 3);
    EXPECT_TRUE(Held());
    ExpectNear(joystick->Direction(), {0.5f, 0});
    // The second finger's release must not clear the id: the stick still belongs to the first
    // finger until that one lifts.
    EXPECT_EQ(State()["activePointerId"], kStickFinger);

    Lift(kStickPress);
    EXPECT_FALSE(Held());
    EXPECT_EQ(State()["activePointerId"], VirtualJoystick::kNoPointer);
}

TEST_F(JoystickTest, SmoothingClosesPartOfTheGapInUnscaledTime) {
    struct Case {
        float speed, frameTime, timeScale, firstFrame;
    };
    const Case cases[] = {
        {18.f, 1.f / 60, 1.f, 1.f - std::exp(-0.3f)},  // about 26 %
        {18.f, 1.f / 30, 1.f, 1.f - std::exp(-0.6f)},
        {18.f, 1.f / 60, 0.f, 1.f - std::exp(-0.3f)},  // a paused game time does not hold it back
        {0.f, 1.f / 60, 1.f, 1.f},
        {-1.f, 1.f / 60, 1.f, 1.f},
    };
    BuildPlayScreen();
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << ", frame " << c.frameTime);
        joystick->smoothingSpeed = c.speed;
        world.SetTimeScale(c.timeScale);
        Touch(kStickFinger, PointerPhase::Down, kStickPress);
        Frame(c.frameTime);
        Touch(kStickFinger, PointerPhase::Move, kStickPress + Vec2{100, 0});
        Frame(c.frameTime);
        ExpectNear(joystick->Direction(), {c.firstFrame, 0});
        ExpectNear(handle->anchoredPosition(), {c.firstFrame * 100.f, 0}, 1e-2f);
        float second = 1.f - (1.f - c.firstFrame) * (1.f - c.firstFrame);
        Frame(c.frameTime);
        ExpectNear(joystick->Direction(), {second, 0});
        // The release drops it at once, not smoothly.
        Touch(kStickFinger, PointerPhase::Up, kStickPress);
        Frame(c.frameTime);
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        EXPECT_EQ(handle->anchoredPosition(), Vec2{0.f});
    }
}

TEST_F(JoystickTest, DegenerateBaseOrRangeGivesAUnitDirectionNeverNaN) {
    struct Case {
        Vec2 size;
        float range;
        Vec2 direction;
    };
    const Case cases[] = {
        {{0, 0}, 1.f, {0.6f, 0.8f}},      // each half side floored at 1e-4
        {{200, 0}, 1.f, {0.f, 1.f}},      // x stays finite, y dominates
        {{200, 200}, 0.f, {0.6f, 0.8f}},  // the smallest positive range
        {{200, 200}, -1.f, {0.6f, 0.8f}},
    };
    BuildUnsmoothed();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size.x << "x" << c.size.y << ", range " << c.range);
        background->SetSizeDelta(c.size);
        joystick->handleRange = c.range;
        Press(kStickPress);
        DragTo(kStickPress + Vec2{30, 40});
        Vec2 d = joystick->Direction();
        ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
        ExpectNear(d, c.direction);
        EXPECT_TRUE(std::isfinite(handle->anchoredPosition().x) &&
                    std::isfinite(handle->anchoredPosition().y));
        Lift(kStickPress);
    }
}

TEST_F(JoystickTest, SwitchedOffWhileHeldActsAsARelease) {
    struct Case {
        const char* name;
        void (*off)(VirtualJoystick&, bool on);
    };
    const Case cases[] = {
        {"enabled flag", [](VirtualJoystick& j, bool on) { j.SetEnabled(on); }},
        {"object", [](VirtualJoystick& j, bool on) { j.object().SetActive(on); }},
    };
    BuildUnsmoothed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Press(kStickPress);
        DragTo(kStickPress + Vec2{100, 0});
        ASSERT_EQ(joystick->Direction(), (Vec2{1, 0}));

        c.off(*joystick, false);
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        EXPECT_FALSE(Held());
        DragTo(kStickPress + Vec2{0, 100});
        c.off(*joystick, true);
        Frame();
        EXPECT_EQ(group->alpha, 0.f);
        EXPECT_EQ(handle->anchoredPosition(), Vec2{0.f});

        // The finger that was down no longer steers, and its release changes nothing.
        DragTo(kStickPress + Vec2{-100, 0});
        EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        Lift(kStickPress);
        EXPECT_FALSE(Held());
        Press(kStickPress);
        DragTo(kStickPress + Vec2{0, -50});
        ExpectNear(joystick->Direction(), {0, -0.5f});
        Lift(kStickPress);
    }
}

TEST_F(JoystickTest, ProxyForwardsToAStickThatIsOnAndNothingElse) {
    struct Case {
        const char* name;
        bool enabled, active, takes;
    };
    const Case cases[] = {
        {"on", true, true, true},
        {"disabled", false, true, false},
        {"object inactive", true, false, false},
    };
    BuildUnsmoothed();
    // A wide strip along the bottom of the whole screen, above both panels.
    auto& strip = world.CreateObject("Strip", &canvas->transform());
    auto* rect = strip.AddComponent<Engine::UiRect>();
    // The anchors span the full width and the lowest fifth, y 0..216 of 1080, so a touch at {1500,
    // 100} falls on the strip.
    rect->SetAnchors({0, 0}, {1, 0.2f});
    strip.AddComponent<Project::Scripts::UI::JoystickInputProxy>()->_joystick = joystick;
    const Vec2 at{1500, 100};  // right of the zone: the base is held at its edge
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        joystick->SetEnabled(c.enabled);
        leftPanel->object().SetActive(c.active);
        Press(at);
        DragTo(at + Vec2{0, 50});
        EXPECT_EQ(Held(), c.takes);
        if (c.takes) {
            ExpectNear(BackgroundOnScreen(), {960, 100}, 0.01f);
            // The finger is clamped to the zone too: 50 px straight above the base.
            ExpectNear(joystick->Direction(), {0, 0.5f});
        } else {
            EXPECT_EQ(joystick->Direction(), Vec2{0.f});
        }
        // The finger lifts before the stick is switched back on, so the last check shows that a
        // gesture made while it was off is not picked up afterwards.
        Lift(at);
        joystick->SetEnabled(true);
        leftPanel->object().SetActive(true);
        EXPECT_FALSE(Held());
    }
}

TEST_F(JoystickTest, SameBehaviourUnderAnOverlayAndACameraCanvas) {
    for (bool cameraCanvas : {false, true}) {
        SCOPED_TRACE(cameraCanvas ? "camera canvas" : "overlay canvas");
        ClearScene();
        BuildUnsmoothed(cameraCanvas);
        // The stick holds a UI camera only under the camera canvas; under an overlay the field
        // must be null.
        Engine::Json cam = State()["uiCamera"];
        EXPECT_EQ(cam.is_null(), !cameraCanvas);

        Press({300, 600});
        ExpectNear(BackgroundOnScreen(), {300, 600}, 0.05f);
        DragTo({330, 560});
        ExpectNear(joystick->Direction(), {0.3f, -0.4f}, 1e-3f);
        Lift({330, 560});
        Press({900, 600});
        DragTo({1500, 600});  // held at the zone's edge, 60 px right
        ExpectNear(joystick->Direction(), {0.6f, 0}, 1e-3f);
        Lift({1500, 600});
    }
}

TEST_F(JoystickTest, MissingReferencesAreReportedTwiceAndSomeLeaveTheStickInert) {
    const std::string kZone = "VirtualJoystick: inputZone is not assigned (left panel UiRect).";
    const std::string kBase = "VirtualJoystick: background is not assigned.";
    const std::string kKnob = "VirtualJoystick: handle is not assigned.";
    const std::string kGroup = "VirtualJoystick: backgroundGroup (FadeGroup) is not assigned.";
    const std::string kSpace =
        "VirtualJoystick: backgroundSpace is not assigned (usually background.parent UiRect).";
    struct Case {
        const char* name;
        void (*clear)(VirtualJoystick&);
        std::vector<std::string> errors;  // at creation, and the same again at the first frame
        bool tracks;
        Vec2 knob;  // where the knob is drawn while the finger holds
    };
    const Case cases[] = {
        {"none", [](VirtualJoystick&) {}, {}, true, {50, 0}},
        {"input zone", [](VirtualJoystick& j) { j.inputZone = nullptr; }, {kZone}, false, {0, 0}},
        {"background", [](VirtualJoystick& j) { j.background = nullptr; }, {kBase}, false, {0, 0}},
        {"handle", [](VirtualJoystick& j) { j.handle = nullptr; }, {kKnob}, true, {0, 0}},
        {"group: never shown, so the knob stays put",
         [](VirtualJoystick& j) { j.backgroundGroup = nullptr; },
         {kGroup},
         true,
         {0, 0}},
        {"space", [](VirtualJoystick& j) { j.backgroundSpace = nullptr; }, {kSpace}, false, {0, 0}},
        {"all",
         [](VirtualJoystick& j) {
             j.inputZone = j.background = j.handle = j.backgroundSpace = nullptr;
             j.backgroundGroup = nullptr;
         },
         {kZone, kBase, kKnob, kGroup, kSpace},
         false,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        BuildPlayScreen(false, [&](VirtualJoystick& j) {
            j.smoothingSpeed = 0.f;
            c.clear(j);
        });
        EXPECT_EQ(log.Messages(Engine::LogLevel::Error), c.errors);
        Frame();
        std::vector<std::string> twice = c.errors;
        twice.insert(twice.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(log.Messages(Engine::LogLevel::Error), twice);
        EXPECT_TRUE(joystick->enabled());

        Press(kStickPress);
        DragTo(kStickPress + Vec2{50, 0});
        ExpectNear(joystick->Direction(), c.tracks ? Vec2{0.5f, 0} : Vec2{0.f});
        EXPECT_EQ(handle->anchoredPosition(), c.knob);
        Lift(kStickPress);
        EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), twice.size());
    }
}

TEST_F(JoystickTest, PlayScreenFromASceneFileWithItsProxyStrip) {
    ASSERT_EQ(ControlsTest::LoadControlsScene(world, "Play.json"), "");
    Frame();
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
    // The scene comes from a file here, so the stick is looked up in the world and dumped directly
    // instead of through the fixture's helpers.
    auto* stick = world.FindFirst<VirtualJoystick>();
    ASSERT_NE(stick, nullptr);

    Press({300, 500});
    DragTo({300, 560});
    ExpectNear(stick->Direction(), {0, 0.6f});
    Engine::Json dump = Engine::Registry::Dump(*stick);
    EXPECT_EQ(dump["state"]["isPointerDown"], true);
    EXPECT_EQ(dump["state"]["activePointerId"], kStickFinger);
    // The stored position stays at the touch-down point although the finger has since moved 60 px
    // up.
    EXPECT_EQ(dump["state"]["pointerDownScreenPos"], Engine::Json::array({300, 500}));
    EXPECT_EQ(dump["smoothingSpeed"], 0);
    EXPECT_EQ(dump["startDragThresholdPx"], 18);
    Lift({300, 560});

    // A touch on the strip over the right half reaches the stick through its proxy.
    Press({1600, 50}, 4);
    DragTo({1600, 90}, 4);
    EXPECT_EQ(Engine::Registry::Dump(*stick)["state"]["activePointerId"], 4);
    Lift({1600, 90}, 4);
    EXPECT_EQ(stick->Direction(), Vec2{0.f});
}

}  // namespace
