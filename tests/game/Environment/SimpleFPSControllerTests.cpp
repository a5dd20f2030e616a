// The simple controller's desktop side: keyboard and mouse where the touch inputs are idle, the
// jump, the flashlight, the cursor, and what it repairs at its first frame.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "game/Environment/SimpleFPSController.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::UI::VirtualJoystick;
using Engine::Input;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kStep = 0.02f;
const std::string kNoCamera = "Camera not assigned. Please assign a camera in the inspector.";
const std::string kNoFlashlight = "Flashlight not assigned. Please assign a flashlight in the inspector.";

class SimpleFPSTest : public ControlsTest::ControlsScene {
protected:
    /// The play screen, a floor and the player; the flashlight is a light on the camera.
    SimpleFPSController* Build(Vec3 at = {0.f, 0.95f, 0.f}) {
        BuildPlayScreen(false, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
        Floor();
        player = &BuildPlayer(false, at, [&](Engine::SceneObject& p) {
            controller = p.AddComponent<SimpleFPSController>();
            controller->playerCamera = camera;
            light = camera->object().AddComponent<Engine::Light>();
            controller->flashlight = light;
        });
        Frame(kStep);
        return controller;
    }
    void Keys(std::initializer_list<const char*> keys, bool down) {
        for (const char* k : keys)
            Input::InjectKey(k, down);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Frame(kStep);
    }
    Vec3 Position() { return player->transform().position(); }
    /// Metres a second over half a second of steady walking.
    Vec3 Velocity() {
        Steps(2);
        Vec3 start = Position();
        Steps(25);
        return (Position() - start) / (25 * kStep);
    }

    Engine::SceneObject* player = nullptr;
    SimpleFPSController* controller = nullptr;
    Engine::Light* light = nullptr;
};

void ExpectNear(Vec3 actual, Vec3 expected, float eps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST_F(SimpleFPSTest, KeysOnlyWhenTheStickIsExactlyIdle) {
    struct Case {
        const char* name;
        Vec2 stick;
        std::vector<const char*> keys;
        Vec2 pad;
        Vec3 velocity;
    };
    const Case cases[] = {
        {"W", {0, 0}, {"W"}, {0, 0}, {0, 0, 5}},
        {"S", {0, 0}, {"S"}, {0, 0}, {0, 0, -5}},
        {"A", {0, 0}, {"A"}, {0, 0}, {-5, 0, 0}},
        {"W and S: W wins", {0, 0}, {"W", "S"}, {0, 0}, {0, 0, 5}},
        {"D and A: D wins", {0, 0}, {"D", "A"}, {0, 0}, {5, 0, 0}},
        {"W and D: the square root of two faster", {0, 0}, {"W", "D"}, {0, 0}, {5, 0, 5}},
        {"a stick deflected at all silences the keys", {0.3f, 0}, {"W"}, {0, 0}, {1.5f, 0, 0}},
        {"a tap on the stick reads zero: keys", {0.05f, 0}, {"W"}, {0, 0}, {0, 0, 5}},
        {"keys before the pad", {0, 0}, {"W"}, {1, 0}, {0, 0, 5}},
        {"the pad alone", {0, 0}, {}, {-1, 0}, {-5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        Build();
        Steps(10);  // settled on the floor
        if (c.stick != Vec2{0.f}) HoldStick(c.stick);
        for (const char* k : c.keys)
            Input::InjectKey(k, true);
        Input::InjectGamepadStick(true, c.pad);
        ExpectNear(Velocity(), c.velocity, 0.02f);
    }
}

TEST_F(SimpleFPSTest, MouseOnlyWhenTheSwipeIsExactlyIdle) {
    struct Case {
        const char* name;
        float swipeUnits;  // up, this frame
        float mousePixels;
        float pitch;
    };
    const Case cases[] = {
        {"mouse: a tenth a pixel, times the look speed", 0.f, 10.f, -2.f},
        {"a swipe silences the mouse and is not scaled", 1.f, 10.f, -1.f},
        {"a swipe inside its dead zone reads zero: mouse", 0.05f, 10.f, -2.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        Build();
        PressLook(kStep);
        Input::InjectMouseMotion(0.f, c.mousePixels);
        Swipe({0, c.swipeUnits * 72.f}, kStep);
        EXPECT_FLOAT_EQ(controller->RotationX(), c.pitch);
        Steps(3);
        EXPECT_FLOAT_EQ(controller->RotationX(), c.pitch);
    }
}

TEST_F(SimpleFPSTest, JumpsOncePerPressAndOnlyFromTheGround) {
    struct Case {
        float gap;  // between the capsule's bottom and the floor
        int jumps;  // of two presses
    };
    const Case cases[] = {{0.05f, 2}, {0.15f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gap " << c.gap);
        ClearScene();
        Build({0.f, 0.9f + c.gap, 0.f});
        // A weak jump that keeps the body within reach of the ground while the key is held.
        controller->jumpForce = 0.1f;
        body->SetUseGravity(false);
        body->SetMass(1.f);
        body->SetPosition({0.f, 0.9f + c.gap, 0.f});  // back where the first step's fall began
        body->SetVelocity(Vec3{0.f});
        Steps(2);
        Keys({"Space"}, true);
        Steps(10);  // held: one impulse only
        EXPECT_NEAR(body->velocity().y, c.jumps ? 0.1f : 0.f, 1e-4f);
        Keys({"Space"}, false);
        Steps(1);
        Keys({"Space"}, true);
        Steps(2);
        EXPECT_NEAR(body->velocity().y, 0.1f * c.jumps, 1e-4f);
        Keys({"Space"}, false);
    }
}

TEST_F(SimpleFPSTest, FKeyTogglesTheFlashlightOncePerPress) {
    Build();
    EXPECT_TRUE(light->enabled());
    Keys({"F"}, true);
    Steps(5);
    EXPECT_FALSE(light->enabled());
    Keys({"F"}, false);
    Steps(1);
    Keys({"F"}, true);
    Steps(1);
    EXPECT_TRUE(light->enabled());
}

TEST_F(SimpleFPSTest, FirstFrameReportsAndRepairsWhatIsMissing) {
    auto& p = world.CreateObject("Bare");
    p.transform().SetPosition({0, 5, 0});
    auto* bare = p.AddComponent<SimpleFPSController>();
    EXPECT_TRUE(log.Messages().empty()) << "nothing before the first frame";
    Frame(kStep);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), (std::vector<std::string>{kNoCamera, kNoFlashlight}));
    auto* rb = p.GetComponent<Engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_NE(p.GetComponent<Engine::CapsuleCollider>(), nullptr);
    Engine::Json state = Engine::Registry::Dump(*bare)["state"];
    EXPECT_EQ(state["rb"]["ref"], "/Bare");
    EXPECT_EQ(state["capsuleCollider"]["type"], "CapsuleCollider");

    // No camera: no look at all; the keys still walk; F does nothing without a flashlight.
    Input::InjectMouseMotion(40.f, 40.f);
    Keys({"W", "F"}, true);
    Steps(10);
    EXPECT_EQ(bare->RotationX(), 0.f);
    EXPECT_EQ(p.transform().eulerAngles().y, 0.f);
    EXPECT_GT(p.transform().position().z, 0.5f);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), 2u);
}

TEST_F(SimpleFPSTest, CursorLockedAtTheStartEscapeFreesItAClickOnTheViewTakesItBack) {
    Build();
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(Input::cursorVisible());
    Keys({"Escape"}, true);
    Steps(1);
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_TRUE(Input::cursorVisible());
    // A free cursor points and does not look; the pad's right stick still does (90 axis units a second).
    Input::InjectMouseMotion(0.f, 100.f);
    Steps(1);
    EXPECT_EQ(controller->RotationX(), 0.f);
    Input::InjectGamepadStick(false, {0, 1});
    Steps(5);
    Input::InjectGamepadStick(false, {0, 0});
    EXPECT_NEAR(controller->RotationX(), -90.f * 5 * kStep * controller->lookSpeed, 1e-3f);

    // A button in the corner keeps its click; a click anywhere else on the view locks again.
    auto& b = world.CreateObject("Button", &canvas->transform());
    auto* rect = b.AddComponent<Engine::UiRect>();
    rect->SetAnchors({1, 1}, {1, 1});
    rect->SetSizeDelta({200, 100});
    rect->SetPivot({1, 1});
    b.AddComponent<Engine::Image>();
    int clicks = 0;
    b.AddComponent<Engine::Button>()->AddListener([&] { ++clicks; });
    Input::InjectClick({1850, 1050});
    Steps(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::cursorLocked());
    // The mouse itself, moved off the button onto the view, and its button where it stands.
    Input::InjectMouseMotion(-900.f, -500.f);
    EXPECT_EQ(Input::mousePosition(), Vec2(950, 550));
    Input::InjectMouseButton(true);
    Input::InjectMouseButton(false);
    Steps(1);
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(Input::GetKeyDown(Engine::kViewClickKey))
        << "the click that takes the mouse back does nothing else";
    Input::InjectMouseButton(true);
    Steps(1);
    EXPECT_TRUE(Input::GetKeyDown(Engine::kViewClickKey)) << "locked, a click is the view's";
    Input::InjectMouseButton(false);
    Steps(1);
    EXPECT_EQ(clicks, 1);

    // A screen that holds the cursor free has the clicks to itself: the view's do not lock it.
    int dialog = 0;
    Input::HoldCursorFree(&dialog, true);
    Keys({"Escape"}, true);
    Input::InjectClick({1400, 500});
    Steps(1);
    Keys({"Escape"}, false);
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_TRUE(Input::cursorLockRequested());

    // Leaving the scene, even under such a screen, leaves no lock waiting for the menu.
    world.Destroy(*player);
    Input::HoldCursorFree(&dialog, false);
    EXPECT_FALSE(Input::cursorLocked());
}

TEST_F(SimpleFPSTest, TouchModeLeavesTheCursorFreeAndTheMouseIsAFinger) {
    Input::SetTouchMode(true);
    Build();
    EXPECT_FALSE(Input::cursorLocked());
    Keys({"Escape"}, true);
    Input::InjectClick({1400, 500});
    Steps(1);
    EXPECT_FALSE(Input::cursorLocked());
    // The mouse is a finger: dragging the stick walks, and does not turn the view as well.
    Input::InjectPointer(0, Engine::PointerPhase::Down, ControlsTest::kStickPress);
    Steps(1);
    Input::InjectMouseMotion(60.f, 60.f);
    Input::InjectPointer(0, Engine::PointerPhase::Move, ControlsTest::kStickPress + Vec2{60.f, 60.f});
    Steps(1);
    EXPECT_NEAR(joystick->Direction().y, 0.6f, 1e-4f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 0.f, 1e-4f);
    EXPECT_EQ(controller->RotationX(), 0.f);
    Input::SetTouchMode(false);
}

class DesktopSceneTest : public SimpleFPSTest {
protected:
    void LoadDesktop() {
        ASSERT_EQ(ControlsTest::LoadControlsScene(world, "Desktop.json"), "");
        Frame(kStep);
        player = world.FindByIdOrPath("player");
        controller = world.FindFirst<SimpleFPSController>();
        Steps(20);  // settled on the floor
    }
};

TEST_F(DesktopSceneTest, KeysMouseAndFlashlightFromASceneFile) {
    LoadDesktop();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
    EXPECT_TRUE(Input::cursorLocked());
    Vec3 start = Position();
    Keys({"W"}, true);
    Steps(10);
    Keys({"W"}, false);
    Steps(2);
    EXPECT_NEAR(Position().z - start.z, 1.f, 0.02f);
    Input::InjectMouseMotion(0.f, -50.f);  // look down 10 degrees
    Keys({"F"}, true);
    Steps(1);
    EXPECT_FLOAT_EQ(controller->RotationX(), 10.f);
    EXPECT_FALSE(world.FindByIdOrPath("flashlight")->GetComponent<Engine::Light>()->enabled());
    Engine::Json dump = Engine::Registry::Dump(*controller);
    EXPECT_EQ(dump["state"]["rotationX"], 10.f);
    EXPECT_EQ(dump["flashlight"]["ref"], "flashlight");
}

// A body moved by position must not be carried through walls.
TEST_F(DesktopSceneTest, TheWallStopsTheWalkingPlayer) {
    LoadDesktop();
    Keys({"W"}, true);
    Steps(100);  // 10 m of walking toward a wall 3 m ahead
    EXPECT_LT(Position().z, 2.9f - 0.5f + 0.05f);
    EXPECT_GT(Position().z, 2.f);
}

// The body's heading is written every frame while the body is moved by position.
TEST_F(DesktopSceneTest, MouseTurnsTheBodyWhileItWalks) {
    LoadDesktop();
    Keys({"W"}, true);
    Input::InjectMouseMotion(450.f, 0.f);  // 45 units of the mouse axis, times 2
    Steps(1);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90.f, 0.01f);
    Steps(1);  // that frame's step was taken before the turn, and lands now
    Vec3 start = Position();
    Steps(20);
    EXPECT_NEAR(Position().x - start.x, 2.f, 0.05f);
    EXPECT_NEAR(Position().z - start.z, 0.f, 0.05f);
}

}  // namespace
