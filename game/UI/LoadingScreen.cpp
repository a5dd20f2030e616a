#include "game/UI/LoadingScreen.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizedText.h"
#include "game/Meta/Ads/Services.h"

namespace Brevmoor::UI {

void LoadingScreen::Describe(Engine::ClassBuilder<LoadingScreen>& c) {
    c.Field("loadingPanel", &LoadingScreen::loadingPanel);
    c.Field("loadingText", &LoadingScreen::loadingText);
    c.Field("dotsText", &LoadingScreen::dotsText);
    c.Field("localizedLoadingText", &LoadingScreen::localizedLoadingText);
    c.Field("dotBlinkSpeed", &LoadingScreen::dotBlinkSpeed);
    c.State("sceneToLoad", &LoadingScreen::sceneToLoad);
    c.State("isLoading", &LoadingScreen::isLoading);
    c.StateFn("loadProgress", [](const LoadingScreen& s) { return s.loadProgress(); });
    c.Method("LoadScene", &LoadingScreen::LoadScene);
}

void LoadingScreen::onFirstFrame() {
    if (auto* panel = loadingPanel.get()) {
        panel->SetAlpha(0.f);
        panel->object().SetActive(false);
    }
    if (auto* text = localizedLoadingText.get()) text->SetLocalizationKey("ui.loading");
}

void LoadingScreen::LoadScene(std::string sceneName) {
    // EndFlow clears this flag after a failure, so another request can follow a failed one.
    if (isLoading) return;
    sceneToLoad = std::move(sceneName);
    // The screen's own object may be inactive, so it is switched on before the flow starts a
    // routine on it.
    object().SetActive(true);
    LoadFlowAsync().Forget();
}

void LoadingScreen::EndFlow(bool hidePanel) {
    if (hidePanel)
        if (auto* panel = loadingPanel.get()) {
            panel->SetAlpha(0.f);
            panel->object().SetActive(false);
        }
    isLoading = false;
}

Engine::Task<void> LoadingScreen::LoadFlowAsync() {
    Engine::ComponentRef<LoadingScreen> self(this);
    isLoading = true;
    if (auto* panel = loadingPanel.get()) {
        panel->object().SetActive(true);
        panel->SetAlpha(1.f);
    }
    StartRoutine(AnimateDots());
    if (Engine::SceneManager::GetBuildIndexByName(sceneToLoad) < 0) {
        // Never leave the player behind an endless loading screen.
        Engine::Log::Error(fmt::format("[LoadingScreen] Scene '{}' is not in the scene list.", sceneToLoad));
        EndFlow(true);
        co_return;
    }
    Engine::AsyncLoad load = Engine::SceneManager::LoadSceneAsync(sceneToLoad);
    load.SetAllowActivation(false);
    load_ = load;
    Engine::Task<void> ad;
    if (auto* controller = Meta::Ads::Services::AdsController()) {
        ad = controller->ShowInterstitialAsync();
    } else {
        Engine::Log::Warning("[LoadingScreen] No ad controller registered; loading without an interstitial.");
        ad = Engine::CompletedTask();
    }
    while (!load.failed() && load.progress() < 0.9f)
        co_await Engine::NextFrame{};
    co_await ad;
    if (load.failed()) {
        Engine::Log::Error(fmt::format("[LoadingScreen] Scene '{}' could not be loaded: {}", load.sceneName(),
                                       load.error()));
        if (self) EndFlow(true);
        co_return;
    }
    load.SetAllowActivation(true);
    while (!load.isDone() && !load.failed())
        co_await Engine::NextFrame{};
    // The new scene usually replaces this screen's own scene.
    if (self) isLoading = false;
}

void LoadingScreen::ShowDots(const char* dots) {
    if (auto* label = dotsText.get()) label->SetText(dots);
}

Engine::Routine LoadingScreen::AnimateDots() {
    if (!dotsText || !isLoading) co_return;
    // The flag is tested once per round of four waits. At the default 0.5 seconds a round takes 2
    // seconds, so the dots can run on for up to that long after loading ends.
    do {
        ShowDots(".");
        co_await Engine::WaitSeconds{dotBlinkSpeed};
        ShowDots("..");
        co_await Engine::WaitSeconds{dotBlinkSpeed};
        ShowDots("...");
        co_await Engine::WaitSeconds{dotBlinkSpeed};
        ShowDots("");
        co_await Engine::WaitSeconds{dotBlinkSpeed};
    } while (isLoading);
}

}  // namespace Brevmoor::UI
