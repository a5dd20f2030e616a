#include "game/UI/PausePanel.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/UI/MainMenuButton.h"
#include "game/UI/SettingsPanel.h"

namespace Brevmoor::UI {

namespace {
// Right after the frame's keys are read: a pause stops the frame before anything else runs, and
// the key is taken before the controller (which frees the cursor on Escape) could see it.
constexpr int kPauseKeyOrder = Engine::StageOrder::kInput + 100;
}  // namespace

void PausePanel::Describe(Engine::ClassBuilder<PausePanel>& c) {
    c.Field("panel", &PausePanel::panel);
    c.Field("pauseButton", &PausePanel::pauseButton);
    c.Field("settings", &PausePanel::settings);
    c.Field("mainMenuButton", &PausePanel::mainMenuButton);
    c.State("paused", &PausePanel::paused);
    c.State("leaving", &PausePanel::leaving);
    c.State("allowed", &PausePanel::allowed);
    c.Method("Pause", &PausePanel::Pause);
    c.Method("AllowPause", &PausePanel::AllowPause);
    c.Method("Resume", &PausePanel::Resume);
    c.Method("ReturnToMainMenu", &PausePanel::ReturnToMainMenu);
}

void PausePanel::onCreated() {
    ShowPanel(false);
    Engine::ComponentRef<PausePanel> self(this);
    keyHook_ = world().AddStageHook(
        Engine::FrameStage::Input,
        [self] {
            if (auto* p = self.get(); p && p->isActiveAndEnabled()) p->OnPauseKey();
        },
        kPauseKeyOrder, true);
}

void PausePanel::onDestroyed() {
    world().RemoveStageHook(keyHook_);
    if (paused) world().SetPaused(false);
    paused = false;
    Engine::Input::HoldCursorFree(this, false);
}

void PausePanel::OnPauseKey() {
    if (!Engine::Input::GetKeyDown(kPauseKey)) return;
    const bool wasPaused = paused;
    if (paused)
        Resume();
    else
        Pause();
    if (paused != wasPaused) Engine::Input::ConsumeKeyDown(kPauseKey);
}

void PausePanel::ShowPanel(bool show) {
    if (auto* p = panel.get()) p->SetActive(show);
    if (auto* b = pauseButton.get()) b->SetActive(!show && allowed);
}

void PausePanel::AllowPause(bool allow) {
    allowed = allow;
    if (!paused && !leaving) ShowPanel(false);
}

void PausePanel::Pause() {
    if (paused || leaving || !allowed || world().paused()) return;
    paused = true;
    // The mouse has to point at the panel's buttons.
    Engine::Input::HoldCursorFree(this, true);
    world().SetPaused(true);
    ShowPanel(true);
}

void PausePanel::Resume() {
    if (!paused || leaving) return;
    if (auto* s = settings.get()) s->Close();
    ShowPanel(false);
    paused = false;
    world().SetPaused(false);
    // The look is back at once: a cursor the game had locked locks again.
    Engine::Input::HoldCursorFree(this, false);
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
