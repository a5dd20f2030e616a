/*
 * Switches the World between running and paused, and keeps the panel, the pause button and the
 * cursor in step with it. The pause key arrives through a World stage hook, while Pause, Resume
 * and ReturnToMainMenu are also exposed as methods for the scene. The paused flag records that the
 * pause is this component's own, and leaving shuts out further changes once the return to the menu
 * has begun.
 */
#include "game/UI/PausePanel.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/UI/MainMenuButton.h"
#include "game/UI/SettingsPanel.h"

namespace Brevmoor::UI {

namespace {
// After the ad SDK's hook: a key pressed as an ad closes is not taken as a pause.
constexpr int kPauseKeyOrder = 100;
}  // namespace

void PausePanel::Describe(Engine::ClassBuilder<PausePanel>& c) {
    c.Field("panel", &PausePanel::panel);
    c.Field("pauseButton", &PausePanel::pauseButton);
    c.Field("settings", &PausePanel::settings);
    c.Field("mainMenuButton", &PausePanel::mainMenuButton);
    c.State("paused", &PausePanel::paused);
    c.State("leaving", &PausePanel::leaving);
    c.Method("Pause", &PausePanel::Pause);
    c.Method("Resume", &PausePanel::Resume);
    c.Method("ReturnToMainMenu", &PausePanel::ReturnToMainMenu);
}

void PausePanel::onCreated() {
    ShowPanel(false);
    Engine::ComponentRef<PausePanel> self(this);
    // The hook belongs to the World, so it captures a reference rather than a bare pointer and
    // does nothing when the component is gone or disabled. The id is kept for removal in
    // onDestroyed.
    keyHook_ = world().AddStageHook(
        Engine::FrameStage::BeforeMainQueue,
        [self] {
            if (auto* p = self.get(); p && p->isActiveAndEnabled()) p->OnPauseKey();
        },
        kPauseKeyOrder, true);
}

void PausePanel::onDestroyed() {
    world().RemoveStageHook(keyHook_);
    if (paused) world().SetPaused(false);
    paused = false;
}

void PausePanel::OnPauseKey() {
    if (!Engine::Input::GetKeyDown(kPauseKey)) return;
    if (paused)
        Resume();
    else
        Pause();
}

void PausePanel::ShowPanel(bool show) {
    if (auto* p = panel.get()) p->SetActive(show);
    if (auto* b = pauseButton.get()) b->SetActive(!show);
}

void PausePanel::Pause() {
    // A paused World with our own flag unset means that something else holds it, and taking over
    // would let Resume lift that pause.
    if (paused || leaving || world().paused()) return;
    paused = true;
    // The mouse has to point at the panel's buttons.
    cursorWasLocked = Engine::Input::cursorLocked();
    if (cursorWasLocked) Engine::Input::LockCursor(false);
    world().SetPaused(true);
    ShowPanel(true);
}

void PausePanel::Resume() {
    if (!paused || leaving) return;
    if (auto* s = settings.get()) s->Close();
    ShowPanel(false);
    paused = false;
    world().SetPaused(false);
    // Locks the cursor again only if Pause had released it; a cursor that was free before stays
    // free.
    if (cursorWasLocked) Engine::Input::LockCursor(true);
}

void PausePanel::ReturnToMainMenu() {
    if (leaving) return;
    auto* button = mainMenuButton.get();
    // Tested before leaving is set: Pause and Resume both refuse while that flag is true, so
    // setting it without a button would block them.
    if (!button) {
        Engine::Log::Warning("[PausePanel] No main menu button is assigned; the game goes on.");
        return;
    }
    // From here a second press, the pause key and Resume do nothing while the menu is on its way.
    leaving = true;
    if (auto* s = settings.get()) s->Close();
    // The return waits in game time: the World runs again behind the panel, which stays up.
    if (paused) world().SetPaused(false);
    paused = false;
    button->LoadMainMenu();
}

}  // namespace Brevmoor::UI

BREVMOOR_COMPONENT(Brevmoor::UI::PausePanel);
