// The shipped Game scene's final screen as a desktop player meets it: the cursor free for its
// buttons, the pause put away, Up and Down between Restart and Main menu, Return and the mouse.
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/UI/KeyMenu.h"
#include "game/UI/PausePanel.h"
#include "tests/game/UI/MenuFixture.h"

using Engine::Input;
using MenuTest::kFrame;

namespace {

struct FinalScreenTest : MenuTest::Fixture {
    void SetUp() override {
        Fixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scenes.LoadNow("Game"));
        world.Step(kFrame);
        // Playing, the cursor locked; then the ending, as the hide switches it on.
        world.FindFirst<SimpleFPSController>(Engine::Include::Inactive)->SetEnabled(true);
        world.Step(kFrame);
        ASSERT_TRUE(Input::cursorLocked());
        world.FindByIdOrPath("ending")->SetActive(true);
        ASSERT_TRUE(StepUntil([&] { return Shown("finalScreen"); }, {}, 60 * 60));
    }
    bool Shown(const std::string& id) { return world.FindByIdOrPath(id)->activeInHierarchy(); }
    void Press(const char* key) {
        Input::InjectKey(key, true);
        world.Step(kFrame);
        Input::InjectKey(key, false);
        world.Step(kFrame);
    }
    /// Where the middle of an object's rect is on the screen.
    Engine::Vec2 Middle(const std::string& id) {
        const auto corners = world.FindByIdOrPath(id)->GetComponent<Engine::UiRect>()->GetWorldCorners();
        const Engine::Vec3 mid = Engine::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
        return {mid.x, mid.y};
    }
    bool Restarted() { return log.Count("[SceneManager] Scene activated: Game") == 2; }
    bool LeftForTheMenu() { return log.Count("[MainMenuButton] Загружаю сцену: MainMenu") == 1; }
};

TEST_F(FinalScreenTest, TheCursorIsFreeAndThePauseIsPutAway) {
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_TRUE(Input::cursorVisible());
    EXPECT_FALSE(Shown("pause/button"));
    Press(Brevmoor::UI::PausePanel::kPauseKey);
    EXPECT_FALSE(world.FindFirst<Brevmoor::UI::PausePanel>()->IsPaused());
    EXPECT_FALSE(world.paused());
    EXPECT_TRUE(Shown("finalScreen"));
    // The accent marks the button Return would press.
    EXPECT_TRUE(Shown("restartButtonMark"));
    EXPECT_FALSE(Shown("menuButtonMark"));
    Press("Down");
    EXPECT_FALSE(Shown("restartButtonMark"));
    EXPECT_TRUE(Shown("menuButtonMark"));
    Press("Down");  // round to the top
    EXPECT_TRUE(Shown("restartButtonMark"));
    Press("Up");
    EXPECT_TRUE(Shown("menuButtonMark"));
}

TEST_F(FinalScreenTest, ReturnPressesTheMarkedButton) {
    Press("Submit");  // Return, or the pad's A
    ASSERT_TRUE(StepUntil([&] { return Restarted(); }, {}, 10));
    EXPECT_FALSE(LeftForTheMenu());
    EXPECT_FALSE(Input::cursorHeldFree()) << "the final screen let go of the cursor with its scene";
}

TEST_F(FinalScreenTest, DownAndReturnGoToTheMainMenu) {
    Press("Down");
    Press("Submit");  // Return, or the pad's A
    ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }, {}, 60));
    EXPECT_TRUE(LeftForTheMenu());
    EXPECT_FALSE(Restarted());
}

// The mouse as it moves, from where the freed cursor stands, and its button where it comes to rest.
TEST_F(FinalScreenTest, TheMouseClicksRestartWhereTheCursorIs) {
    const Engine::Vec2 target = Middle("restartButton") - Input::mousePosition();
    Input::InjectMouseMotion(target.x, target.y);
    world.Step(kFrame);
    Input::InjectMouseButton(true);
    Input::InjectMouseButton(false);
    ASSERT_TRUE(StepUntil([&] { return Restarted(); }, {}, 10));
}

}  // namespace
