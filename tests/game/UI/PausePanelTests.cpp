// The pause panel of the shipped Game scene: its button, Escape, an ad's pause it must not lift,
// the cursor, and the way back to the menu.
#include <string>

#include "engine/ads/SandboxSdk.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/PlayerSettings.h"
#include "game/UI/PausePanel.h"
#include "game/UI/SettingsPanel.h"
#include "tests/game/UI/MenuFixture.h"

using Brevmoor::UI::PausePanel;
using MenuTest::kFrame;

namespace {

struct PausePanelTest : MenuTest::Fixture {
    PausePanel* pause = nullptr;
    void SetUp() override {
        Fixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scenes.LoadNow("Game"));
        world.StepFrames(2);
        pause = world.FindFirst<PausePanel>();
        ASSERT_NE(pause, nullptr);
    }
    void Press(const char* key) {
        Engine::Input::InjectKey(key, true);
        world.Step(kFrame);
        Engine::Input::InjectKey(key, false);
        world.Step(kFrame);
    }
    bool Shown(const std::string& id) { return world.FindByIdOrPath(id)->activeInHierarchy(); }
    bool PanelUp() { return Shown("pause/root") && !Shown("pause/button"); }
};

// The controller frees the cursor on Escape too: the pause takes the key first, so Resume, by
// Escape or by its button, gives back the look at once.
TEST_F(PausePanelTest, TheButtonAndEscapeStopTheWorldAndResumeGivesItBack) {
    ASSERT_FALSE(PanelUp());
    auto* controller = world.FindFirst<SimpleFPSController>(Engine::Include::Inactive);
    ASSERT_NE(controller, nullptr);
    controller->SetEnabled(true);  // as the intro's end does
    world.Step(kFrame);
    ASSERT_TRUE(Engine::Input::cursorLocked());
    Tap("pause/button");
    world.Step(kFrame);
    ASSERT_TRUE(pause->IsPaused());
    EXPECT_TRUE(world.paused());
    EXPECT_TRUE(Engine::Audio::IsPaused());
    EXPECT_TRUE(PanelUp());
    EXPECT_FALSE(Engine::Input::cursorLocked()) << "the mouse points at the panel";
    const double time = world.time();
    world.StepFrames(30);
    EXPECT_EQ(world.time(), time);

    // Escape, read while paused, resumes; the cursor is taken back as it was.
    Press(PausePanel::kPauseKey);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(world.paused());
    EXPECT_FALSE(PanelUp());
    EXPECT_TRUE(Engine::Input::cursorLocked()) << "the look is back at once";
    EXPECT_GT(world.time(), time);

    Press(PausePanel::kPauseKey);
    ASSERT_TRUE(pause->IsPaused());
    // The settings opened from the pause close with it.
    Tap("pause/settingsButton");
    world.Step(kFrame);
    EXPECT_TRUE(Shown("pause/settings/panel"));
    EXPECT_FALSE(Shown("pause/menu"));
    Tap("pause/settings/sensitivityUp");
    world.Step(kFrame);
    EXPECT_EQ(Brevmoor::Gameplay::PlayerSettings::LookSensitivityTenths(), 11);
    Press(PausePanel::kPauseKey);
    EXPECT_FALSE(world.paused());
    EXPECT_FALSE(Shown("pause/settings/panel"));
    Tap("pause/button");
    world.Step(kFrame);
    EXPECT_TRUE(Shown("pause/menu"));
    Tap("pause/resume");
    world.Step(kFrame);
    EXPECT_FALSE(world.paused());
    EXPECT_TRUE(Engine::Input::cursorLocked());
    // Escape pauses and resumes again and again, the cursor following.
    for (int i = 0; i < 2; ++i) {
        Press(PausePanel::kPauseKey);
        EXPECT_TRUE(pause->IsPaused());
        EXPECT_FALSE(Engine::Input::cursorLocked());
        Press(PausePanel::kPauseKey);
        EXPECT_FALSE(pause->IsPaused());
        EXPECT_TRUE(Engine::Input::cursorLocked());
    }
}

// An interstitial pauses the World too: the panel never lifts that pause, nor pauses over it.
TEST_F(PausePanelTest, APauseThatIsNotItsOwnIsLeftAlone) {
    world.SetPaused(true);
    Press(PausePanel::kPauseKey);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(PanelUp());
    EXPECT_TRUE(world.paused());
    world.SetPaused(false);

    // Paused by the panel, then the scene goes: no paused World is left behind.
    pause->Pause();
    ASSERT_TRUE(world.paused());
    ASSERT_TRUE(scenes.LoadNow("MainMenu"));
    EXPECT_FALSE(world.paused());
}

// An ad over the game: Escape before its close button shows does nothing at all, and once it
// shows closes the ad, as the button does, without pausing the game as well.
TEST_F(PausePanelTest, EscapeClosesAnAdOnceItCanAndDoesNotPauseAsWell) {
    Engine::Ads::SandboxConfig config;
    config.initDelaySeconds = 0;
    config.fillRate = 1;
    config.loadLatencyMinSeconds = config.loadLatencyMaxSeconds = 0.1;
    config.closeButtonDelaySeconds = 1;
    Engine::Ads::SandboxSdk ad(config);
    ad.Initialize("key", Engine::Ads::AdType::Interstitial);
    world.Step(kFrame);
    ad.Cache(Engine::Ads::AdType::Interstitial);
    world.StepFrames(10);
    ASSERT_TRUE(ad.Show(Engine::Ads::AdType::Interstitial));
    Press(PausePanel::kPauseKey);
    EXPECT_TRUE(ad.overlay().showing);
    EXPECT_FALSE(pause->IsPaused());
    world.StepFrames(60);
    ASSERT_TRUE(ad.overlay().closeButtonVisible);
    Press(PausePanel::kPauseKey);
    EXPECT_FALSE(ad.overlay().showing);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(world.paused());
    EXPECT_FALSE(PanelUp());
}

// Put away (over the final screen), it neither shows its button nor answers Escape.
TEST_F(PausePanelTest, PutAwayItHasNoButtonAndLeavesEscapeAlone) {
    pause->AllowPause(false);
    EXPECT_FALSE(Shown("pause/button"));
    Press(PausePanel::kPauseKey);
    pause->Pause();
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(world.paused());
    pause->AllowPause(true);
    EXPECT_TRUE(Shown("pause/button"));
    Press(PausePanel::kPauseKey);
    EXPECT_TRUE(pause->IsPaused());
}

TEST_F(PausePanelTest, MainMenuRunsTheWorldAgainAndLoadsTheMenuOnce) {
    Tap("pause/button");
    world.Step(kFrame);
    ASSERT_TRUE(world.paused());
    Tap("pause/mainMenu");
    world.Step(kFrame);
    EXPECT_FALSE(world.paused()) << "the return waits in game time";
    EXPECT_TRUE(PanelUp()) << "the panel stays up, taking the taps";
    Tap("pause/mainMenu");
    Press(PausePanel::kPauseKey);
    EXPECT_FALSE(world.paused());
    ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }, {}, 60));
    EXPECT_EQ(log.Count("[MainMenuButton] LoadMainMenu вызван. Сцена: MainMenu"), 1);
    EXPECT_EQ(log.Count("[MainMenuButton] Загружаю сцену: MainMenu"), 1);
}

}  // namespace
