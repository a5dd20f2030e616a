#include "game/Meta/Ads/AdsRunner.h"

#include <fmt/format.h>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/Services.h"

namespace Infrastructure {

using Engine::Task;

void AdsRunner::Describe(Engine::ClassBuilder<AdsRunner>& c) {
    c.Field("_interstitialIntervalSec", &AdsRunner::_interstitialIntervalSec);
    c.Field("_countdownSec", &AdsRunner::_countdownSec);
    c.Field("_countdownPanel", &AdsRunner::_countdownPanel);
    c.Field("_countdownText", &AdsRunner::_countdownText);
    c.Field("_waitIntervalBeforeFirst", &AdsRunner::_waitIntervalBeforeFirst);
    c.StateFn("hasLoop", [](const AdsRunner& r) { return r._cts != nullptr; });
}

void AdsRunner::onCreated() {
    if (_countdownPanel) _countdownPanel->SetActive(false);
}

void AdsRunner::onFirstFrame() {
    _cts = std::make_shared<Engine::CancellationSource>();
    RunLoopAsync(_cts->Token()).Forget();
}

void AdsRunner::onDestroyed() {
    // Moved out of the member first, so code that runs inside Cancel finds _cts already empty.
    if (auto cts = std::move(_cts)) cts->Cancel();
    _cts.reset();
}

void AdsRunner::HideCountdown() {
    if (_countdownPanel) _countdownPanel->SetActive(false);
}

// Russian is the fallback, both without a manager and for a code other than "en" and "pt".
std::string AdsRunner::GetCountdownPrefix() const {
    auto* manager = Brevmoor::Localization::LocalizationManager::Instance();
    std::string code = manager ? manager->GetCurrentLanguage() : "ru";
    if (code == "en") return "Ad in";
    if (code == "pt") return "Anúncio em";
    return "Реклама через";
}

Task<void> AdsRunner::RunLoopAsync(Engine::CancellationToken token) {
    Engine::ComponentRef<AdsRunner> self(this);
    // The panel is hidden on every way out, even after this runner's memory is gone.
    Engine::ObjectRef panel = _countdownPanel;
    auto hide = [panel] {
        if (panel) panel->SetActive(false);
    };
    try {
        // With the defaults the first countdown starts 120 seconds after the first frame, and the
        // ad is requested about 5 seconds later.
        if (_waitIntervalBeforeFirst && _interstitialIntervalSec > 0)
            co_await Engine::Delay(_interstitialIntervalSec, token);
        while (!token.IsCancellationRequested()) {
            if (!self) break;
            if (!Meta::Ads::Services::AdsController()) {
                co_await Engine::Delay(1.f, token);
                continue;
            }
            co_await ShowCountdownAsync(_countdownSec, token);
            // Read again: the registry may have changed (or dropped its controller) during the
            // countdown. With none left the attempt shows nothing and the cycle goes on.
            // Not cancellable: a runner destroyed now still waits for this attempt to end.
            if (auto* controller = Meta::Ads::Services::AdsController())
                co_await controller->ShowInterstitialAsync();
            // The ad wait ignores the token, so the runner may be gone by now; test before reading
            // its fields.
            if (!self) break;
            // An interval of zero or less means a single attempt.
            if (_interstitialIntervalSec <= 0) break;
            co_await Engine::Delay(_interstitialIntervalSec, token);
        }
    } catch (const Engine::OperationCanceled&) {
        hide();
        co_return;
    } catch (...) {
        hide();
        throw;
    }
    hide();
}

Task<void> AdsRunner::ShowCountdownAsync(int seconds, Engine::CancellationToken token) {
    if (!_countdownPanel || !_countdownText || seconds <= 0) co_return;
    co_await Engine::SwitchToMainThread();
    _countdownPanel->SetActive(true);
    for (int t = seconds; t >= 1; --t) {
        if (auto* label = _countdownText.get()) label->SetText(fmt::format("{} {}", GetCountdownPrefix(), t));
        co_await Engine::Delay(1.f, token);
    }
    HideCountdown();
}

}  // namespace Infrastructure
