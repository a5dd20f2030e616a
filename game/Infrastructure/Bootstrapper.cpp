#include "game/Infrastructure/Bootstrapper.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/MediationAdsService.h"
#include "game/Meta/Ads/Services.h"

namespace Infrastructure {

bool Bootstrapper::_bootstrapped = false;

void Bootstrapper::Describe(Engine::ClassBuilder<Bootstrapper>& c) {
    c.Field("_mediationAdsService", &Bootstrapper::_mediationAdsService);
    c.Field("_sceneBuildIndexToLoad", &Bootstrapper::_sceneBuildIndexToLoad);
    c.StateFn("_bootstrapped", [](const Bootstrapper&) { return _bootstrapped; });
    // Reads -1 until BootstrapAsync has stored a load, which tells "not started" apart from a
    // progress of 0.
    c.StateFn("firstSceneProgress",
              [](const Bootstrapper& b) { return b.load_.valid() ? b.load_.progress() : -1.f; });
}

void Bootstrapper::onCreated() {
    if (_bootstrapped) {
        Engine::Destroy(object());
        return;
    }
    // Set before the service is checked, so a later instance is turned away even when this one had
    // no service to register.
    _bootstrapped = true;
    Engine::MakePersistent(object());
    if (!_mediationAdsService) {
        Engine::Log::Error("[Bootstrapper] MediationAdsService is not assigned.");
        return;
    }
    Meta::Ads::MediationAdsService* service = _mediationAdsService.get();
    Meta::Ads::Services::SetAdsService(service);
    Meta::Ads::Services::SetAdsController(std::make_shared<Meta::Ads::AdsController>(service));
}

void Bootstrapper::onFirstFrame() {
    BootstrapAsync().Forget();
}

Engine::Task<void> Bootstrapper::BootstrapAsync() {
    Engine::ComponentRef<Bootstrapper> self(this);
    if (!_mediationAdsService) co_return;
    // The outcome does not matter: the game plays on without ads.
    co_await _mediationAdsService->InitializeAsync();
    // The component may have been destroyed during the wait, so this comes before its members are
    // read again. The loop below uses only local values and needs no such check.
    if (!self) co_return;
    Engine::AsyncLoad load = Engine::SceneManager::LoadSceneAsync(_sceneBuildIndexToLoad);
    // The first scene's labels show their texts from their first frame: a language manager of the
    // boot scene finishes reading its files before that scene goes live.
    auto languagesPending = [] {
        auto* languages = Brevmoor::Localization::LocalizationManager::Instance();
        return languages && languages->IsLoading();
    };
    // Without a language manager, or with one that has finished, the scene may go live at once.
    // Otherwise the loop asks again each frame and lifts the hold once; it is never put back.
    load.SetAllowActivation(!languagesPending());
    load_ = load;
    while (load.valid() && !load.isDone() && !load.failed()) {
        if (!load.allowActivation() && !languagesPending()) load.SetAllowActivation(true);
        co_await Engine::NextFrame{};
    }
}

}  // namespace Infrastructure
