// The selector on a player that carries both first-person controllers: one of them walks the body
// by the stick, at its own speed, never both together.
#include "engine/input/Input.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Player/ControlSchemeSelector.h"
#include "game/Player/MobileFirstPersonController.h"
#include "tests/game/ControlsScene.h"

using Brevmoor::Player::ControlSchemeSelector;
using Brevmoor::Player::MobileFirstPersonController;
using Brevmoor::UI::VirtualJoystick;

namespace {

constexpr float kStep = 0.02f;  // one fixed step a frame

class ControlSchemeTest : public ControlsTest::ControlsScene {
protected:
    /// The play screen (unsmoothed stick), a floor, and a player with the controllers asked for
    /// and a selector; `touch` is the input mode the selector sees.
    void Build(bool touch, bool withMobile = true, bool withSimple = true) {
        Engine::Input::SetTouchMode(touch);
        BuildPlayScreen(false, [](VirtualJoystick& j) { j.smoothingSpeed = 0.f; });
        Floor();
        player = &BuildPlayer(false, {0.f, 0.95f, 0.f}, [&](Engine::SceneObject& p) {
            if (withMobile) mobile = p.AddComponent<MobileFirstPersonController>();
            if (withSimple) {
                simple = p.AddComponent<SimpleFPSController>();
                simple->playerCamera = camera;
            }
            selector = p.AddComponent<ControlSchemeSelector>();
        });
        Frame(kStep);
    }

    Engine::SceneObject* player = nullptr;
    MobileFirstPersonController* mobile = nullptr;
    SimpleFPSController* simple = nullptr;
    ControlSchemeSelector* selector = nullptr;
};

TEST_F(ControlSchemeTest, OneControllerWalksThePlayerAtItsOwnSpeed) {
    struct Case {
        bool touch;
        float speed;  // the chosen controller's default moveSpeed
    };
    for (Case c : {Case{true, 3.f}, Case{false, 5.f}}) {
        SCOPED_TRACE(c.touch ? "touch" : "keyboard and mouse");
        Build(c.touch);
        EXPECT_EQ(selector->UsesTouch(), c.touch);
        // The other one is gone, so whatever switches "the player controller" back on finds this one.
        EXPECT_EQ(player->GetComponent<MobileFirstPersonController>() != nullptr, c.touch);
        EXPECT_EQ(player->GetComponent<SimpleFPSController>() != nullptr, !c.touch);
        EXPECT_TRUE((c.touch ? static_cast<Engine::Component*>(mobile) : simple)->enabled());
        // The simple controller locks the cursor at its first frame; switched off, it never runs.
        EXPECT_EQ(Engine::Input::cursorLocked(), !c.touch);

        HoldStick({0.f, 1.f});
        float from = player->transform().position().z;
        for (int i = 0; i < 50; ++i)
            Frame(kStep);
        // Both controllers together would walk at their speeds' sum.
        EXPECT_NEAR(player->transform().position().z - from, c.speed, 0.2f);
        ReleaseStick();
        ClearScene();
    }
}

TEST_F(ControlSchemeTest, ALoneControllerServesWhateverTheInput) {
    for (bool touch : {true, false})
        for (bool mobileOnly : {true, false}) {
            SCOPED_TRACE(std::string(touch ? "touch, " : "desktop, ") +
                         (mobileOnly ? "touch controller" : "simple"));
            mobile = nullptr;
            simple = nullptr;
            Build(touch, mobileOnly, !mobileOnly);
            if (mobileOnly)
                EXPECT_TRUE(mobile->enabled());
            else
                EXPECT_TRUE(simple->enabled());
            EXPECT_EQ(selector->UsesTouch(), mobileOnly);
            ClearScene();
        }
}

}  // namespace
