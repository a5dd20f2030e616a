#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/MediationSdk.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/async/Task.h"
#include "game/Meta/Ads/IAdsService.h"
#include "game/Meta/Ads/SecretText.h"

namespace Meta::Ads {

/// The game's ad service: initialises the mediation SDK, keeps one interstitial loaded and shows
/// one on request. SDK events arrive on any thread; every field is touched on the main thread only.
class MediationAdsService : public Engine::Component, public IAdsService {
public:
    /// Overrides the configured application key when set and not blank.
    static constexpr const char* kAppKeyVariable = "BREVMOOR_ADS_APP_KEY";

    bool IsInitialized() const override { return _isInitialized; }
    Engine::Task<bool> InitializeAsync() override;
    Engine::Task<void> ShowInterstitialAsync() override;
    bool IsInterstitialAvailable() const;

    /// Once, on creation: a second live service removes its own object.
    void onCreated() override;
    /// Frees the instance slot, removes the SDK handlers and releases every waiter.
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<MediationAdsService>& c);

    // Configured.
    SecretText _androidAppKey;
    bool _enableTesting = false;
    bool _enableVerboseLog = false;
    float _loadTimeoutSec = 10.f;

private:
    void FailInit();
    void CompleteInitOk();
    Engine::Task<bool> EnsureInitializedAsync();
    void CompleteInterstitialWait();
    void StartPreloadInterstitialAsync();
    void RetryCacheInterstitialAsync();
    void SubscribeCallbacks();
    void UnsubscribeCallbacks();
    Engine::Task<void> InitializeSdkAsync();
    std::string AppKey() const;
    void CacheInterstitial();

    void OnSdkInitialized(const Engine::Ads::InitializationFinishedArgs& e);
    void OnInterstitialLoaded();
    void OnInterstitialFailedToLoad();
    void OnInterstitialShowFailed();
    void OnInterstitialClosed();
    void OnInterstitialExpired();

    static Engine::ComponentRef<MediationAdsService> _instance;
    static Engine::World* _instanceWorld;

    bool _isInitialized = false;
    bool _isInitializing = false;
    bool _isShowingInterstitial = false;
    bool _interstitialPreloadStarted = false;
    std::shared_ptr<Engine::CompletionSource<bool>> _initTcs;
    std::shared_ptr<Engine::CompletionSource<void>> _interstitialLoadedTcs;
    std::shared_ptr<Engine::CompletionSource<void>> _interstitialCloseTcs;

    std::shared_ptr<Engine::Ads::MediationSdk> sdk_;
    struct Subscriptions {
        int initialized = 0, loaded = 0, failedToLoad = 0, showFailed = 0, closed = 0, expired = 0;
    };
    std::optional<Subscriptions> subscriptions_;
};

}  // namespace Meta::Ads
