#pragma once
// The game's pause: a button (or Escape, or a phone's back key) stops the World and shows the
// panel with Resume, the settings and the way back to the main menu. While paused nothing of the
// game moves, audio holds, taps reach only the panel and the cursor is free; Resume gives the
// cursor back as the game had it. A pause that is not its own (an ad on screen) is never lifted
// by it, and it never pauses over one. The key is read first thing in the frame and taken, so
// nothing else in the game reads the Escape that paused or resumed.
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
    /// Whether the player may pause: off over a screen that is an end of its own (the final
    /// screen), which hides the pause button and leaves Escape alone.
    void AllowPause(bool allowed);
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
    bool allowed = true;
    Engine::World::HookId keyHook_ = 0;
};

}  // namespace Brevmoor::UI
