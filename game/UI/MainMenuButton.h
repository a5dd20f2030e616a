#pragma once
// Back to the main menu from a button: checks that the menu scene is in the scene list, hides an
// object, gives the player the controls back, silences the ambient and layered sounds, clears the
// task line, waits a moment and loads the menu (a plain load: no loading screen, no ad).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

namespace Brevmoor::UI {

class MainMenuButton : public Engine::Component {
public:
    std::string mainMenuSceneName = "MainMenu";
    Engine::ObjectRef objectToHide;
    float delayBeforeLoad = 0.2f;

    /// For the button: starts the return (a second press starts a second one).
    void LoadMainMenu();
    /// Whether a scene list entry's file name, without folders and extension, is `sceneName`.
    static bool SceneExists(const std::string& sceneName);

    static void Describe(Engine::ClassBuilder<MainMenuButton>& c);

private:
    Engine::Routine LoadMainMenuRoutine();
    void EnableControls();
};

}  // namespace Brevmoor::UI
