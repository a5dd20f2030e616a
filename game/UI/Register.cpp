#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/UI/ActionButton.h"
#include "game/UI/ConsentPopup.h"
#include "game/UI/InteractPromptUI.h"
#include "game/UI/IntroSequence.h"
#include "game/UI/JoystickInputProxy.h"
#include "game/UI/KeyMenu.h"
#include "game/UI/LoadingScreen.h"
#include "game/UI/LoadingTextAnimator.h"
#include "game/UI/MainMenuButton.h"
#include "game/UI/MonologueUI.h"
#include "game/UI/PausePanel.h"
#include "game/UI/QuitButton.h"
#include "game/UI/SavedGameMenu.h"
#include "game/UI/SettingsPanel.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/SwipeMoveController.h"
#include "game/UI/TaskSystem.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor {

void RegisterUI() {
    Engine::Registry::Add<::ActionButton>();
    Engine::Registry::Add<Meta::Ads::ConsentPopup>();
    Engine::Registry::Add<UI::InteractPromptUI>();
    Engine::Registry::Add<UI::IntroSequence>();
    Engine::Registry::Add<Project::Scripts::UI::JoystickInputProxy>();
    Engine::Registry::Add<UI::KeyMenu>();
    Engine::Registry::Add<UI::LoadingScreen>();
    Engine::Registry::Add<Project::Scripts::UI::LoadingTextAnimator>();
    Engine::Registry::Add<UI::MainMenuButton>();
    Engine::Registry::Add<UI::MonologueUI>();
    Engine::Registry::Add<UI::PausePanel>();
    Engine::Registry::Add<UI::QuitButton>();
    Engine::Registry::Add<UI::SavedGameMenu>();
    Engine::Registry::Add<UI::SettingsPanel>();
    Engine::Registry::Add<UI::SwipeLookController>();
    Engine::Registry::Add<UI::SwipeMoveController>();
    Engine::Registry::Add<UI::TaskSystem>();
    Engine::Registry::Add<UI::VirtualJoystick>();
}

}  // namespace Brevmoor
