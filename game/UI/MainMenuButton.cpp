#include "game/UI/MainMenuButton.h"

#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/TaskSystem.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::UI {

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;

void MainMenuButton::Describe(Engine::ClassBuilder<MainMenuButton>& c) {
    c.Field("mainMenuSceneName", &MainMenuButton::mainMenuSceneName);
    c.Field("objectToHide", &MainMenuButton::objectToHide);
    c.Field("delayBeforeLoad", &MainMenuButton::delayBeforeLoad);
    c.Method("LoadMainMenu", &MainMenuButton::LoadMainMenu);
}

void MainMenuButton::LoadMainMenu() {
    StartRoutine(LoadMainMenuRoutine());
}

Engine::Routine MainMenuButton::LoadMainMenuRoutine() {
    Engine::Log::Info(fmt::format("[MainMenuButton] LoadMainMenu вызван. Сцена: {}", mainMenuSceneName));
    if (!SceneExists(mainMenuSceneName)) {
        Engine::Log::Error(
            fmt::format("[MainMenuButton] Сцена '{}' не найдена в Build Settings!", mainMenuSceneName));
        co_return;
    }
    if (auto* hide = objectToHide.get()) {
        hide->SetActive(false);
        Engine::Log::Info(fmt::format("[MainMenuButton] Объект скрыт: {}", hide->name()));
    }
    EnableControls();
    if (auto* ambient = AmbientSoundController::Instance()) ambient->StopAmbientSounds();
    if (auto* layered = LayeredSoundController::Instance()) layered->StopLayeredSounds();
    if (auto* tasks = TaskSystem::Instance()) tasks->CompleteTask();
    co_await Engine::WaitSeconds{delayBeforeLoad};
    Engine::Log::Info(fmt::format("[MainMenuButton] Загружаю сцену: {}", mainMenuSceneName));
    Engine::SceneManager::LoadScene(mainMenuSceneName);
}

void MainMenuButton::EnableControls() {
    // The player controller is matched by class name, so neither controller type has to be
    // included here. Renaming one of those classes means changing the strings below as well. The
    // first match is enabled, and any further controller is left as it is.
    Engine::Component* controller = nullptr;
    world().VisitObjects(Engine::Include::ActiveOnly, [&](Engine::SceneObject& o) {
        for (auto& c : o.components()) {
            // A component already marked destroyed can still be in the list and must not be
            // picked.
            if (c->destroyed()) continue;
            const std::string_view name = c->ClassName();
            if (name == "SimpleFPSController" || name == "MobileFirstPersonController") {
                controller = c.get();
                return false;
            }
        }
        return true;
    });
    if (controller) controller->SetEnabled(true);
    if (auto* joystick = world().FindFirst<VirtualJoystick>(Engine::Include::ActiveOnly))
        joystick->SetEnabled(true);
    if (auto* look = world().FindFirst<SwipeLookController>(Engine::Include::ActiveOnly))
        look->SetEnabled(true);
}

bool MainMenuButton::SceneExists(const std::string& sceneName) {
    const int count = Engine::SceneManager::sceneCount();
    // The comparison is exact, so "mainmenu" does not match an entry named "MainMenu". An empty
    // scene list gives false.
    for (int i = 0; i < count; ++i)
        if (Engine::SceneNameFromPath(Engine::SceneManager::GetScenePathByBuildIndex(i)) == sceneName)
            return true;
    return false;
}

}  // namespace Brevmoor::UI
