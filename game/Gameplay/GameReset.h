#pragma once
// A full reset: clears the task line, silences the ambient and layered sounds, destroys the
// persistent singletons' objects and sweeps leftover objects of no listed scene, so the next
// scene's singletons take over. Placed in a scene it resets whenever that scene is loaded, before
// any singleton of that scene meets the old instance, wherever it sits in the hierarchy.
// LoadMainMenu() resets and loads the menu one frame later.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/async/Routine.h"

namespace Engine {
template <class T>
class ClassBuilder;
class Scene;
}  // namespace Engine

namespace Brevmoor::Gameplay {

class GameReset : public Engine::Component {
public:
    std::string mainMenuSceneName = "MainMenu";

    /// Resets, unless the scene activation that creates it has reset already.
    void onCreated() override;
    /// Resets again and loads the menu scene one frame later (no existence check, no ad).
    void LoadMainMenu();

    /// Runs the reset of every GameReset about to be created with `scene` (a scene activation
    /// listener: before any component of the scene gets a hook).
    static void ResetBeforeSceneStarts(Engine::Scene& scene);

    static void Describe(Engine::ClassBuilder<GameReset>& c);

private:
    void ResetSingletons();
    void DestroyPersistentObjects();
    Engine::Routine LoadMainMenuRoutine();

    bool resetWithScene = false;
};

}  // namespace Brevmoor::Gameplay
