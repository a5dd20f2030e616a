#pragma once
// The game's pause: a button (or Escape, or a phone's back key) stops the World and shows the
// panel with Resume, the settings and the way back to the main menu. While paused nothing of the
// game moves, audio holds, and taps reach only the panel. A pause that is not its own (an ad on
// screen) is never lifted by it, and it never pauses over one.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace Brevmoor::UI {

class SettingsPanel;
class MainMenuButton;

class PausePanel : public Engine::Component {
public:
    static constexpr const char* kPauseKey = "Escape";

    /// Shown while paused.
    Engine::ObjectRef panel;
    /// Hidden while paused.
    Engine::ObjectRef pauseButton;
    /// Closed when the game resumes.
    Engine::ComponentRef<SettingsPanel> settings;
    /// Takes the player back to the menu (it stops the sounds and clears the task line).
    Engine::ComponentRef<MainMenuButton> mainMenuButton;

    void Pause();
    void Resume();
    /// Lets the World run again behind the panel and starts the return to the menu, once.
    void ReturnToMainMenu();
    bool IsPaused() const { return paused; }

    /// Hides the panel and starts listening for the pause key (it is read while paused too).
    void onCreated() override;
    /// Lifts its own pause: a scene that goes while paused leaves no paused World behind.
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<PausePanel>& c);

private:
    void OnPauseKey();
    void ShowPanel(bool show);

    bool paused = false;
    bool leaving = false;
    bool cursorWasLocked = false;
    Engine::World::HookId keyHook_ = 0;
};

}  // namespace Brevmoor::UI
