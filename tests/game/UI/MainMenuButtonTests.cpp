/*
 * Tests the button that leaves the Game scene for the menu, starting with locked controls, a task
 * on screen and sounds playing. A press logs its target and looks it up in the scene list, and an
 * unknown name ends there with the scene untouched. A known name has its preparations done in the
 * frame of the press: HUD hidden, controls enabled, task cleared, sounds stopping. The load itself
 * follows after the delay. The tests read this order from log lines and from the state of the
 * shared controller instances.
 */
#include "game/UI/MainMenuButton.h"

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RichTextLabel.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/TaskSystem.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/ResetFlowFixture.h"

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;
using Brevmoor::Player::MobileFirstPersonController;
using Brevmoor::UI::MainMenuButton;
using Brevmoor::UI::SwipeLookController;
using Brevmoor::UI::TaskSystem;
using Brevmoor::UI::VirtualJoystick;
using ResetFlowTest::kFrame;

namespace {

// The game scene with its sounds playing, a task on screen and the controls locked, as a scripted
// scene leaves them: a mobile controller, a second (simple) one, the joystick and the look input.
struct MenuButtonTest : ResetFlowTest::Fixture {
    MainMenuButton* button = nullptr;
    // The controllers have different classes, and the tests ask only whether each is enabled, so
    // the base type is enough.
    Engine::Component* mobile = nullptr;
    Engine::Component* simple = nullptr;
    Engine::Component* hiddenController = nullptr;
    VirtualJoystick* joystick = nullptr;
    SwipeLookController* look = nullptr;

    void SetUp() override {
        ResetFlowTest::Fixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scenes.LoadNow("Game"));
        button = world.FindFirst<MainMenuButton>();
        ASSERT_NE(button, nullptr);
        // Builds an object whose component is already disabled when the object becomes active, so
        // the component is not enabled on an active object even briefly.
        auto disabled = [&](const char* name, auto* component) {
            auto& o = world.CreateObject(name);
            o.SetActive(false);
            // The object takes ownership of the component here. The pointer returned to the caller
            // is only borrowed and lasts as long as the object does.
            o.AddComponent(std::unique_ptr<Engine::Component>(component));
            component->SetEnabled(false);
            o.SetActive(true);
            return component;
        };
        // An inactive object's controller comes first in the hierarchy but is never the one found.
        hiddenController = disabled("Sleeping Player", new MobileFirstPersonController());
        // The helper leaves its object active, so this one is put to sleep afterwards. Its
        // component is then both disabled and on an inactive object.
        hiddenController->object().SetActive(false);
        mobile = disabled("Player", new MobileFirstPersonController());
        simple = disabled("Old Player", new SimpleFPSController());
        auto* canvas = world.FindFirst<Engine::Canvas>();
        // The touch inputs are built by hand because they need the canvas as parent, which the
        // helper does not offer. The steps keep the helper's order.
        auto& stick = world.CreateObject("Joystick", &canvas->transform());
        stick.SetActive(false);
        joystick = stick.AddComponent<VirtualJoystick>();
        joystick->SetEnabled(false);
        stick.SetActive(true);
        auto& lookArea = world.CreateObject("Look", &canvas->transform());
        lookArea.SetActive(false);
        look = lookArea.AddComponent<SwipeLookController>();
        look->SetEnabled(false);
        lookArea.SetActive(true);
        world.Step(kFrame);
        TaskSystem::Instance()->SetTask("Find the flashlight");
        auto clip = std::make_shared<Engine::AudioClip>("tone", 1, 44100, std::vector<int16_t>(44100, 8000));
        AmbientSoundController::Instance()->windSource->clip = clip;
        AmbientSoundController::Instance()->StartAmbientSounds();
        LayeredSoundController::Instance()->StartLayeredSounds();
        // With a single clip in the list, PlayCreak has just one sound to choose, and the tap test
        // can count on one shot being in flight.
        LayeredSoundController::Instance()->creakClips = {clip};
        LayeredSoundController::Instance()->PlayCreak();
        // Drops the lines logged during setup, because the tests compare exact lists of messages.
        log.Clear();
    }
    std::vector<std::string> ButtonLines() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and lines that merely mention the tag are left out.
        for (const auto& m : log.Messages())
            if (m.rfind("[MainMenuButton]", 0) == 0) out.push_back(m);
        return out;
    }
};

TEST_F(MenuButtonTest, MenuSceneMissingFromTheListChangesNothing) {
    // The comparison is exact and ignores folders and the extension of the list's entries.
    for (const char* name : {"mainmenu", "MainMenu.json", "scenes/MainMenu", "Menu", ""}) {
        SCOPED_TRACE(name);
        log.Clear();
        button->mainMenuSceneName = name;
        EXPECT_FALSE(MainMenuButton::SceneExists(name));
        button->LoadMainMenu();
        // Half a second is more than twice the default delay of 0.2 s, so a load started in spite
        // of the error would show up in the checks below.
        world.StepSeconds(0.5, kFrame);
        // The whole log is compared, not just the button's lines, so a message from any other
        // component would fail the case too.
        EXPECT_EQ(log.Messages(),
                  (std::vector<std::string>{
                      std::string("[MainMenuButton] LoadMainMenu вызван. Сцена: ") + name,
                      std::string("[MainMenuButton] Сцена '") + name + "' не найдена в Build Settings!"}));
        EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), 1u);
        EXPECT_TRUE(world.FindByIdOrPath("hud")->activeSelf());
        EXPECT_FALSE(mobile->enabled() || joystick->enabled() || look->enabled());
        EXPECT_TRUE(AmbientSoundController::Instance()->IsPlaying());
        EXPECT_TRUE(LayeredSoundController::Instance()->IsActive());
        EXPECT_TRUE(TaskSystem::Instance()->HasActiveTask());
        EXPECT_EQ(Active(), "Game");
    }
    // The button's own field is still the empty string from the last case, so these answers depend
    // on the argument alone.
    EXPECT_TRUE(MainMenuButton::SceneExists("MainMenu"));
    EXPECT_TRUE(MainMenuButton::SceneExists("Game"));
}

TEST_F(MenuButtonTest, TapPreparesAtOnceAndLoadsTheMenuAfterItsDelay) {
    auto* ambient = AmbientSoundController::Instance();
    Engine::AudioSource* wind = ambient->windSource.get();
    Engine::AudioSource* creak = LayeredSoundController::Instance()->creakSource.get();
    // Makes sure a creak is sounding before the press. Otherwise the count of 0 expected later
    // would prove nothing.
    ASSERT_EQ(Engine::Audio::OneShotCount(creak), 1);

    Tap("menuButton");
    world.Step(kFrame);
    // Read after the frame that handles the tap, so the delay is measured from the press and not
    // from the injected click.
    const double pressed = world.time();
    // The loading message is not in the list yet, which shows that the preparations come before
    // the load.
    EXPECT_EQ(ButtonLines(),
              (std::vector<std::string>{"[MainMenuButton] LoadMainMenu вызван. Сцена: MainMenu",
                                        "[MainMenuButton] Объект скрыт: HUD"}));
    EXPECT_FALSE(world.FindByIdOrPath("hud")->activeSelf());
    // Only the first controller on an active object, and the touch inputs.
    EXPECT_TRUE(mobile->enabled());
    EXPECT_FALSE(simple->enabled());
    EXPECT_FALSE(hiddenController->enabled());
    EXPECT_TRUE(joystick->enabled());
    EXPECT_TRUE(look->enabled());
    // The task line is empty and the sounds are on their way out before the load.
    EXPECT_FALSE(TaskSystem::Instance()->HasActiveTask());
    EXPECT_EQ(world.FindByIdOrPath("tasks")->GetComponent<Engine::RichTextLabel>()->GetText(), "");
    EXPECT_FALSE(ambient->IsPlaying());
    EXPECT_TRUE(wind->isPlaying());  // fading, not cut
    EXPECT_FALSE(LayeredSoundController::Instance()->IsActive());
    EXPECT_EQ(Engine::Audio::OneShotCount(creak), 0);  // cut at once
    world.Step(kFrame);
    EXPECT_LT(wind->volume, 0.6f);

    while (Active() == "Game") {
        // Bounds the loop, so a load that never comes fails after one second instead of hanging.
        ASSERT_LT(world.time() - pressed, 1.0);
        world.Step(kFrame);
    }
    // Activation can be noticed only at the end of a frame, hence a tolerance of one frame plus a
    // little for rounding.
    EXPECT_NEAR(world.time() - pressed, 0.2, kFrame + 1e-4);
    EXPECT_EQ(log.Count("[MainMenuButton] Загружаю сцену: MainMenu"), 1);
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: MainMenu"), 1);
}

TEST_F(MenuButtonTest, RegisteredWithItsDefaults) {
    auto made = Engine::Registry::Create("MainMenuButton");
    // Has to be fatal, since the next line dereferences the pointer.
    ASSERT_NE(made, nullptr);
    auto dump = Engine::Registry::Dump(*made);
    EXPECT_EQ(dump["mainMenuSceneName"], "MainMenu");
    EXPECT_FLOAT_EQ(dump["delayBeforeLoad"].get<float>(), 0.2f);
    EXPECT_TRUE(dump["objectToHide"].is_null());
}

}  // namespace
