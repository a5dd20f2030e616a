// Both first-person controllers on real Bullet bodies, steered by real pointer events; the touch
// controller's own movement and gamepad behaviour.
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/PlayerSettings.h"
#include "game/Player/MobileFirstPersonController.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::Player::MobileFirstPersonController;
using Brevmoor::UI::VirtualJoystick;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kStep = 0.02f;       // one fixed step a frame
constexpr float kLookUnitPx = 72.f;  // one unit of look input on a 1080-pixel-high screen

enum class Kind { MobileKinematic, MobileDynamic, Simple };

const char* Name(Kind k) {
    switch (k) {
        case Kind::MobileKinematic:
            return "touch controller, kinematic body";
        case Kind::MobileDynamic:
            return "touch controller, dynamic body";
        case Kind::Simple:
            break;
    }
    return "simple controller";
}

float RotationX(Engine::Component* c) {
    if (auto* m = dynamic_cast<MobileFirstPersonController*>(c)) return m->RotationX();
    return static_cast<SimpleFPSController*>(c)->RotationX();
}

void ExpectRotation(const Engine::Quat& actual, const Engine::Quat& expected, float degrees = 0.05f) {
    EXPECT_LT(Engine::Math::Angle(actual, expected), degrees)
        << "euler " << Engine::Math::ToEuler(actual).x << "," << Engine::Math::ToEuler(actual).y
        << " expected " << Engine::Math::ToEuler(expected).x << "," << Engine::Math::ToEuler(expected).y;
}

class ControllerTest : public ControlsTest::ControlsScene {
protected:
    /// The play screen (unsmoothed stick), a floor, and a player with the controller of `kind`.
    Engine::Component* Build(Kind kind, Vec3 at = {0.f, 0.95f, 0.f}, bool floor = true) {
        BuildPlayScreen(false, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
        if (floor) Floor();
        Engine::Component* controller = nullptr;
        player = &BuildPlayer(kind == Kind::MobileKinematic, at, [&](Engine::SceneObject& p) {
            if (kind == Kind::Simple) {
                auto* s = p.AddComponent<SimpleFPSController>();
                s->playerCamera = camera;
                controller = s;
            } else {
                controller = p.AddComponent<MobileFirstPersonController>();
            }
        });
        Frame(kStep);
        return controller;
    }
    float Yaw() { return player->transform().eulerAngles().y; }
    Vec3 Position() { return player->transform().position(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Frame(kStep);
    }
    /// One frame whose look input is `units` (one unit is 72 px).
    void Look(Vec2 units) { Swipe(units * kLookUnitPx, kStep); }

    Engine::SceneObject* player = nullptr;
};

TEST_F(ControllerTest, PitchStopsAtTheLimitAndComesBackAtOnce) {
    struct Case {
        Kind kind;
        float limit, degreesPerUnit;
    };
    const Case cases[] = {{Kind::MobileDynamic, 80.f, 2.f}, {Kind::Simple, 45.f, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        ClearScene();
        auto* controller = Build(c.kind);
        Look({0, 0.09f});  // below the look dead zone: nothing
        EXPECT_EQ(RotationX(controller), 0.f);

        for (int i = 0; i < 12; ++i)
            Look({0, 10});  // up
        EXPECT_FLOAT_EQ(RotationX(controller), -c.limit);
        ExpectRotation(camera->transform().localRotation(), Engine::Math::Euler(-c.limit, 0, 0));
        Look({0, -1});  // back down at once
        EXPECT_FLOAT_EQ(RotationX(controller), -c.limit + c.degreesPerUnit);
        for (int i = 0; i < 24; ++i)
            Look({0, -10});
        EXPECT_FLOAT_EQ(RotationX(controller), c.limit);
        ExpectRotation(camera->transform().localRotation(), Engine::Math::Euler(c.limit, 0, 0));
    }
}

TEST_F(ControllerTest, ASwipeTurnsTheBodyOnceHoweverLongTheFingerRests) {
    struct Case {
        Kind kind;
        float degreesPerUnit;
    };
    // The simple controller writes the yaw of a body it also moves: that waits for the body's move
    // to keep a rotation written meanwhile.
    const Case cases[] = {{Kind::MobileDynamic, 2.f}, {Kind::MobileKinematic, 2.f}, {Kind::Simple, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        ClearScene();
        Build(c.kind);
        Look({3, 0});
        Steps(10);  // the finger rests
        EXPECT_NEAR(Yaw(), 3 * c.degreesPerUnit, 0.01f);
        Look({-1, 0});
        Steps(3);
        EXPECT_NEAR(Yaw(), 2 * c.degreesPerUnit, 0.01f);
    }
}

TEST_F(ControllerTest, KinematicBodyIsMovedDynamicBodyWalksAndFalls) {
    // Kinematic: by position, 3 m/s, no gravity.
    Build(Kind::MobileKinematic);
    HoldStick({0, 1});
    Frame(kStep);
    Vec3 start = Position();
    Steps(50);
    EXPECT_NEAR(Position().z - start.z, 3.f, 1e-3f);
    EXPECT_NEAR(Position().x - start.x, 0.f, 1e-4f);
    EXPECT_NEAR(Position().y, start.y, 1e-4f);

    // Dynamic, in the air: the horizontal velocity is set, the vertical one is gravity's.
    ClearScene();
    Build(Kind::MobileDynamic, {0, 20, 0}, false);
    HoldStick({-1, 0});
    Frame(kStep);
    start = Position();
    Vec3 startVelocity = body->velocity();
    Steps(25);
    Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, -3.f, 1e-3f);
    EXPECT_NEAR(v.z, 0.f, 1e-3f);
    EXPECT_NEAR(v.y - startVelocity.y, Engine::Physics::gravity().y * 25 * kStep, 0.05f);
    EXPECT_NEAR(Position().x - start.x, -1.5f, 0.01f);
    EXPECT_LT(Position().y, start.y - 1.f);
}

TEST_F(ControllerTest, WalkingFollowsTheBodyWhileItTurns) {
    for (Kind kind : {Kind::MobileDynamic, Kind::MobileKinematic}) {
        SCOPED_TRACE(Name(kind));
        ClearScene();
        Build(kind);
        HoldStick({0, 1});
        for (int i = 0; i < 5; ++i)
            Look({9, 0});  // 90 degrees to the right while walking
        EXPECT_NEAR(Yaw(), 90.f, 0.01f);
        Frame(kStep);
        Vec3 start = Position();
        Steps(50);
        Vec3 moved = Position() - start;
        EXPECT_NEAR(moved.x, 3.f, 0.1f);  // the floor's friction takes a little of a walking body's
        EXPECT_NEAR(moved.z, 0.f, 0.01f);
    }
}

TEST_F(ControllerTest, AWallStopsTheWalkingPlayer) {
    Build(Kind::MobileDynamic);
    Box("Wall", {0, 1, 2.1f}, {10, 2, 0.2f});  // its face at z = 2
    HoldStick({0, 1});
    Steps(150);
    EXPECT_LT(Position().z, 2.f - 0.3f + 0.02f);
    EXPECT_GT(Position().z, 1.5f);
}

TEST_F(ControllerTest, ASwitchedOffControllerNoLongerSteers) {
    for (Kind kind : {Kind::MobileKinematic, Kind::MobileDynamic, Kind::Simple}) {
        SCOPED_TRACE(Name(kind));
        ClearScene();
        auto* controller = Build(kind);
        HoldStick({0, 1});
        Steps(10);
        controller->SetEnabled(false);
        Frame(kStep);  // a dynamic body's last velocity may carry it a little
        Vec3 at = Position();
        float yaw = Yaw(), pitch = RotationX(controller);
        Engine::Quat cameraTurn = camera->transform().localRotation();

        // Stick to the right and swipes: nothing steers the body any more.
        Touch(ControlsTest::kStickFinger, Engine::PointerPhase::Move,
              ControlsTest::kStickPress + Vec2{ControlsTest::kStickTravel, 0});
        for (int i = 0; i < 20; ++i)
            Look({2, 2});
        EXPECT_NEAR(Position().x, at.x, 1e-3f) << "no sideways step";
        if (kind != Kind::MobileDynamic) {
            EXPECT_NEAR(Position().z, at.z, 1e-3f);
        }
        EXPECT_NEAR(Yaw(), yaw, 1e-3f);
        EXPECT_EQ(RotationX(controller), pitch);
        ExpectRotation(camera->transform().localRotation(), cameraTurn, 1e-3f);

        // Switched on again it goes on from the current input: the stick to the right.
        controller->SetEnabled(true);
        Frame(kStep);
        at = Position();
        Steps(25);
        EXPECT_GT(Position().x - at.x, 1.f);
    }
}

TEST_F(ControllerTest, CameraTurnedByASequenceSnapsBackToTheStoredPitch) {
    struct Case {
        Kind kind;
        float pitch;               // after looking down by 5 units
        bool waitsForTheNextLook;  // the touch controller leaves the turn until the player looks
    };
    const Case cases[] = {{Kind::MobileDynamic, 10.f, true}, {Kind::Simple, 5.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        ClearScene();
        auto* controller = Build(c.kind);
        Look({0, -5});
        Steps(2);
        ASSERT_FLOAT_EQ(RotationX(controller), c.pitch);

        // A sequence takes the controls and turns the camera to the right, level.
        controller->SetEnabled(false);
        const Engine::Quat turned = Engine::Math::LookRotation({1, 0, 0});
        camera->transform().SetRotation(turned);
        Steps(5);
        controller->SetEnabled(true);
        Steps(3);
        if (c.waitsForTheNextLook) {
            ExpectRotation(camera->transform().rotation(), turned);
            Look({0.5f, 0});
        }
        ExpectRotation(camera->transform().localRotation(), Engine::Math::Euler(c.pitch, 0, 0));
        EXPECT_FLOAT_EQ(RotationX(controller), c.pitch);
    }
}

TEST_F(ControllerTest, GamepadStandsInWhereTheTouchInputsAreIdle) {
    struct Case {
        const char* name;
        Vec2 stick, leftPad;
        Vec3 velocity;  // metres a second
    };
    const Case cases[] = {
        {"pad alone", {0, 0}, {1, 0}, {3, 0, 0}},
        {"pad pushed into the corner is at most full speed", {0, 0}, {1, 1}, {2.1213f, 0, 2.1213f}},
        {"the stick wins", {0, 0.5f}, {1, 0}, {0, 0, 1.5f}},
        {"a pad inside its dead zone", {0, 0}, {0.1f, 0.1f}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        Build(Kind::MobileKinematic);
        if (c.stick != Vec2{0.f}) HoldStick(c.stick);
        Engine::Input::InjectGamepadStick(true, c.leftPad);
        Frame(kStep);
        Vec3 start = Position();
        Steps(50);
        Vec3 moved = Position() - start;
        EXPECT_NEAR(moved.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(moved.z, c.velocity.z, 1e-3f);
    }

    // The right stick looks at 120 degrees a second, only while the swipe is idle.
    ClearScene();
    auto* controller = Build(Kind::MobileDynamic);
    Engine::Input::InjectGamepadStick(false, {0, 1});
    Steps(10);
    EXPECT_NEAR(RotationX(controller), -MobileFirstPersonController::kStickLookPerSecond * 2 * 10 * kStep,
                1e-3f);
    PressLook(kStep);
    float pitch = RotationX(controller);
    Look({0, -1});  // a swipe this frame: the pad is not added
    EXPECT_FLOAT_EQ(RotationX(controller), pitch + 2.f);
}

// The settings panel's look sensitivity and inverted look reach every look input of both
// controllers: the swipe, the touch controller's right stick, the simple controller's mouse.
TEST_F(ControllerTest, ThePlayersLookSettingsScaleAndInvertEveryLookInput) {
    using Brevmoor::Gameplay::PlayerSettings;
    enum class Input { Swipe, Stick, Mouse };
    struct Case {
        const char* name;
        Kind kind;
        Input input;
        float pitch, yaw;  // with the defaults; the settings below double and invert the pitch
    };
    const Case cases[] = {
        {"touch controller, swipe", Kind::MobileDynamic, Input::Swipe, -2.f, 2.f},
        {"touch controller, right stick", Kind::MobileDynamic, Input::Stick, -2.4f, 0.f},
        {"simple controller, swipe", Kind::Simple, Input::Swipe, -1.f, 1.f},
        {"simple controller, mouse", Kind::Simple, Input::Mouse, -2.f, 2.f},
    };
    for (bool customised : {false, true}) {
        if (customised) {
            PlayerSettings::SetLookSensitivityTenths(20);
            PlayerSettings::SetInvertLook(true);
        }
        const float scale = customised ? 2.f : 1.f;
        const float flip = customised ? -1.f : 1.f;
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (customised ? ", x2 inverted" : ", defaults"));
            ClearScene();
            auto* controller = Build(c.kind);
            if (c.input == Input::Swipe) PressLook(kStep);
            const float yaw = Yaw();
            switch (c.input) {
                case Input::Swipe:
                    Look({1, 1});
                    break;
                case Input::Stick:
                    Engine::Input::InjectGamepadStick(false, {0, 1});
                    Frame(kStep);
                    Engine::Input::InjectGamepadStick(false, {0, 0});
                    break;
                case Input::Mouse:
                    Engine::Input::InjectMouseMotion(10.f, 10.f);
                    Frame(kStep);
                    break;
            }
            EXPECT_NEAR(RotationX(controller), c.pitch * scale * flip, 1e-3f);
            EXPECT_NEAR(Yaw() - yaw, c.yaw * scale, 1e-2f);
        }
    }
}

TEST_F(ControllerTest, TouchControllerWithoutCameraOrBody) {
    // No camera: no look at all, the body does not turn either; walking still works.
    BuildPlayScreen(false, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
    Floor();
    player = &BuildPlayer(true, {0, 0.95f, 0}, [&](Engine::SceneObject& p) {
        world.Destroy(camera->object());
        p.AddComponent<MobileFirstPersonController>();
    });
    Frame(kStep);
    Look({5, 5});
    EXPECT_EQ(Yaw(), 0.f);
    HoldStick({0, 1});
    Vec3 start = Position();
    Steps(10);
    EXPECT_GT(Position().z - start.z, 0.5f);

    // No rigid body: nothing moves, the look still turns.
    ClearScene();
    BuildPlayScreen(false, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
    player = &BuildPlayer(true, {0, 0.95f, 0}, [&](Engine::SceneObject& p) {
        world.Destroy(*body);
        p.AddComponent<MobileFirstPersonController>();
    });
    Frame(kStep);
    HoldStick({0, 1});
    Steps(10);
    EXPECT_EQ(Position(), (Vec3{0, 0.95f, 0}));
    Look({5, 0});
    EXPECT_NEAR(Yaw(), 10.f, 0.01f);
}

TEST_F(ControllerTest, TouchControllerFromASceneFile) {
    ASSERT_EQ(ControlsTest::LoadControlsScene(world, "Play.json"), "");
    Frame(kStep);
    auto* controller = world.FindFirst<MobileFirstPersonController>();
    ASSERT_NE(controller, nullptr);
    Engine::Json dump = Engine::Registry::Dump(*controller);
    EXPECT_EQ(dump["moveJoystick"]["ref"], "leftPanel");
    EXPECT_EQ(dump["lookController"]["ref"], "rightPanel");
    EXPECT_EQ(dump["playerBody"]["ref"], "player");
    EXPECT_EQ(dump["playerCamera"]["ref"], "playerCamera");

    player = world.FindByIdOrPath("player");
    Steps(20);  // settle on the floor
    HoldStick({0, 1});
    Vec3 start = Position();
    Steps(50);
    EXPECT_NEAR(Position().z - start.z, 3.f, 0.1f);
    Look({0, 2});
    Look({4, 0});
    EXPECT_NEAR(Yaw(), 8.f, 0.01f);
    EXPECT_EQ(Engine::Registry::Dump(*controller)["state"]["rotationX"], -4.f);
}

}  // namespace
