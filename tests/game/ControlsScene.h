#pragma once
// The play screen built in code on a 1920x1080 screen (one canvas unit per pixel): the joystick on
// the left half, the swipe look on the right half, fed with real pointer events through the
// EventSystem; and a player with a real Bullet body, a capsule and a child camera.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Preferences.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/TestPaths.h"

namespace ControlsTest {

using Engine::Vec2;
using Engine::Vec3;

constexpr float kFrame = 1.f / 60.f;
/// Where the stick finger touches down, and how far a full deflection is from there (half the
/// 200-pixel background).
constexpr Vec2 kStickPress{400.f, 400.f};
constexpr float kStickTravel = 100.f;
/// Where the look finger touches down.
constexpr Vec2 kLookPress{1400.f, 500.f};

constexpr int kStickFinger = 1;
constexpr int kLookFinger = 2;

inline void ExpectNear(Vec2 actual, Vec2 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

/// Builds a scene file of tests/scenes/controls into the World and activates it. Returns the first
/// error, or "" when it loaded.
inline std::string LoadControlsScene(Engine::World& world, const std::string& file) {
    std::ifstream in(Tests::SourceDir() + "/tests/scenes/controls/" + file);
    std::stringstream text;
    text << in.rdbuf();
    auto result = Engine::BuildSceneFromText(world, text.str(), file, Engine::SceneNameFromPath(file), 0);
    if (!result.ok()) return result.errors.empty() ? file + " did not load" : result.errors[0].ToString();
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);
    return "";
}

class ControlsScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Engine::Input::Reset();
        Engine::Screen::SetSize(1920, 1080);
        // The look inputs read the player's settings: a preferences file of the test's own, empty.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prefs = std::filesystem::temp_directory_path() /
                (std::string("brevmoor_controls_") + info->test_suite_name() + "_" + info->name() + "_" +
                 std::to_string(getpid()) + ".json");
        std::filesystem::remove(prefs);
        Engine::Preferences::SetFile(prefs.string());
        Engine::Preferences::Reload();
    }
    void TearDown() override {
        Engine::Input::Reset();
        Engine::Screen::SetSize(1280, 720);
        std::filesystem::remove(prefs);
    }

    /// Destroys everything built so far and forgets the input, for the next case of a table.
    void ClearScene() {
        for (Engine::SceneObject* o : world.activeScene().roots())
            world.Destroy(*o);
        Frame();
        Engine::Input::Reset();
        log.Clear();
    }

    /// The canvas, the joystick's panel, base and knob, and the look panel. `configure` runs
    /// before the canvas is switched on, so the components' creation sees its settings.
    void BuildPlayScreen(bool cameraCanvas = false,
                         const std::function<void(Brevmoor::UI::VirtualJoystick&)>& configure = {}) {
        auto& root = world.CreateObject("Canvas");
        root.SetActive(false);
        canvas = root.AddComponent<Engine::Canvas>();
        if (cameraCanvas) {
            auto& cam = world.CreateObject("UICamera");
            uiCamera = cam.AddComponent<Engine::Camera>();
            canvas->renderMode = Engine::CanvasRenderMode::Camera;
            canvas->SetCamera(uiCamera);
        }
        leftPanel = Rect(root, "LeftPanel", {0, 0}, {0.5f, 1}, {0, 0});
        background = Rect(leftPanel->object(), "Background", {0, 0}, {0, 0}, {200, 200});
        background->object().AddComponent<Engine::Image>();
        group = background->object().AddComponent<Engine::FadeGroup>();
        handle = Rect(background->object(), "Handle", {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
        handle->object().AddComponent<Engine::Image>();
        joystick = leftPanel->object().AddComponent<Brevmoor::UI::VirtualJoystick>();
        joystick->inputZone = leftPanel;
        joystick->background = background;
        joystick->handle = handle;
        joystick->backgroundGroup = group;
        joystick->backgroundSpace = leftPanel;
        rightPanel = Rect(root, "RightPanel", {0.5f, 0}, {1, 1}, {0, 0});
        look = rightPanel->object().AddComponent<Brevmoor::UI::SwipeLookController>();
        if (configure) configure(*joystick);
        root.SetActive(true);
    }

    /// A player standing on a floor (top at y = 0), facing +z, with a camera 0.7 above its centre.
    /// `addController` puts the controller under test on the player object.
    Engine::SceneObject& BuildPlayer(bool kinematic, Vec3 position,
                                     const std::function<void(Engine::SceneObject&)>& addController) {
        auto& p = world.CreateObject("Player");
        p.SetActive(false);
        p.SetTag("Player");
        p.transform().SetPosition(position);
        body = p.AddComponent<Engine::Rigidbody>();
        body->SetMass(70.f);
        body->SetFreezeRotation(true);
        body->SetIsKinematic(kinematic);
        capsule = p.AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        auto& cam = world.CreateObject("Camera", &p.transform());
        cam.transform().SetLocalPosition({0.f, 0.7f, 0.f});
        camera = cam.AddComponent<Engine::Camera>();
        addController(p);
        p.SetActive(true);
        return p;
    }
    Engine::SceneObject& Floor() { return Box("Floor", {0.f, -0.5f, 0.f}, {100.f, 1.f, 100.f}); }
    Engine::SceneObject& Box(const char* name, Vec3 centre, Vec3 size) {
        auto& o = world.CreateObject(name);
        o.transform().SetPosition(centre);
        o.AddComponent<Engine::BoxCollider>()->SetSize(size);
        return o;
    }

    void Touch(int id, Engine::PointerPhase phase, Vec2 at) { Engine::Input::InjectPointer(id, phase, at); }
    void Frame(float frameTime = kFrame) { world.Step(frameTime); }

    /// Touches the stick down and drags it to `deflection` of a full travel, one frame each.
    void HoldStick(Vec2 deflection) {
        Touch(kStickFinger, Engine::PointerPhase::Down, kStickPress);
        Frame();
        Touch(kStickFinger, Engine::PointerPhase::Move, kStickPress + deflection * kStickTravel);
        Frame();
    }
    void ReleaseStick() {
        Touch(kStickFinger, Engine::PointerPhase::Up, kStickPress);
        Frame();
    }
    /// One frame in which the look finger moves by `pixels` (touching down the frame before when
    /// it is not down yet).
    void Swipe(Vec2 pixels, float frameTime = kFrame) {
        if (!Engine::Input::IsPointerHeld(kLookFinger)) PressLook(frameTime);
        lookAt += pixels;
        Touch(kLookFinger, Engine::PointerPhase::Move, lookAt);
        Frame(frameTime);
    }
    /// The look finger touches down (a frame without look input).
    void PressLook(float frameTime = kFrame) {
        lookAt = kLookPress;
        Touch(kLookFinger, Engine::PointerPhase::Down, lookAt);
        Frame(frameTime);
    }

    std::filesystem::path prefs;
    Engine::World world;
    Engine::LogCapture log;

    Engine::Canvas* canvas = nullptr;
    Engine::Camera* uiCamera = nullptr;
    Engine::UiRect* leftPanel = nullptr;
    Engine::UiRect* background = nullptr;
    Engine::UiRect* handle = nullptr;
    Engine::FadeGroup* group = nullptr;
    Engine::UiRect* rightPanel = nullptr;
    Brevmoor::UI::VirtualJoystick* joystick = nullptr;
    Brevmoor::UI::SwipeLookController* look = nullptr;
    Vec2 lookAt{0.f};

    Engine::Rigidbody* body = nullptr;
    Engine::CapsuleCollider* capsule = nullptr;
    Engine::Camera* camera = nullptr;

private:
    Engine::UiRect* Rect(Engine::SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                         Vec2 size) {
        auto& o = world.CreateObject(name, &parent.transform());
        auto* r = o.AddComponent<Engine::UiRect>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetSizeDelta(size);
        return r;
    }
};

}  // namespace ControlsTest
