#include "game/Meta/Ads/MediationAdsService.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/async/MainThreadQueue.h"

template <>
struct Engine::Codec<Meta::Ads::SecretText> {
    static void Read(const Json& j, Meta::Ads::SecretText& v, ReadContext& ctx, const JsonPath& path) {
        Codec<std::string>::Read(j, v.value, ctx, path);
    }
    static Json Write(const Meta::Ads::SecretText& v) { return v.value.empty() ? "" : "<hidden>"; }
    static Json Schema() { return Codec<std::string>::Schema(); }
};

namespace Meta::Ads {

using Engine::Log;
using Engine::Task;
using Engine::Ads::AdType;

Engine::ComponentRef<MediationAdsService> MediationAdsService::_instance;
// Kept beside the reference so that an instance from another World does not count as a duplicate.
Engine::World* MediationAdsService::_instanceWorld = nullptr;

namespace {

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// SDK events may come on any thread: run on the main thread, now when already there.
void OnMainThread(Engine::ComponentRef<MediationAdsService> ref,
                  const std::weak_ptr<Engine::MainThreadQueue>& home,
                  std::function<void(MediationAdsService&)> fn) {
    // The reference is resolved when the call runs, not when it is queued, so an event posted
    // before the service was destroyed is dropped.
    auto run = [ref, fn = std::move(fn)] {
        if (MediationAdsService* s = ref.get()) fn(*s);
    };
    Engine::World* world = Engine::World::Current();
    if (world && world->IsMainThread())
        run();
    else if (auto queue = home.lock())
        queue->Post(std::move(run));
}

}  // namespace

void MediationAdsService::Describe(Engine::ClassBuilder<MediationAdsService>& c) {
    c.Field("_androidAppKey", &MediationAdsService::_androidAppKey);
    c.Field("_enableTesting", &MediationAdsService::_enableTesting);
    c.Field("_enableVerboseLog", &MediationAdsService::_enableVerboseLog);
    c.Field("_loadTimeoutSec", &MediationAdsService::_loadTimeoutSec);
    c.Method("InitializeAsync", &MediationAdsService::InitializeAsync);
    c.Method("ShowInterstitialAsync", &MediationAdsService::ShowInterstitialAsync);
    c.Method("IsInitialized", &MediationAdsService::IsInitialized);
    c.Method("IsInterstitialAvailable", &MediationAdsService::IsInterstitialAvailable);
    c.State("_isInitialized", &MediationAdsService::_isInitialized);
    c.State("_isInitializing", &MediationAdsService::_isInitializing);
    c.State("_isShowingInterstitial", &MediationAdsService::_isShowingInterstitial);
    c.State("_interstitialPreloadStarted", &MediationAdsService::_interstitialPreloadStarted);
    c.StateFn("IsInterstitialAvailable",
              [](const MediationAdsService& s) { return s.IsInterstitialAvailable(); });
}

void MediationAdsService::onCreated() {
    // A second service in the same World destroys its own object and returns before claiming
    // anything, so the first one keeps its place.
    if (_instance && _instanceWorld == &world() && _instance.get() != this) {
        Engine::Destroy(object());
        return;
    }
    _instance = this;
    _instanceWorld = &world();
    Engine::MakePersistent(object());
}

void MediationAdsService::onDestroyed() {
    // The reference may already read as empty during destruction; the matching World then shows
    // that the claim is to be released. A duplicate being destroyed passes neither test while the
    // first service lives.
    if (_instance.get() == this || (_instanceWorld == &world() && !_instance)) {
        _instance.Reset();
        _instanceWorld = nullptr;
    }
    UnsubscribeCallbacks();
    // Nobody may wait forever on a service that is gone.
    if (_initTcs) _initTcs->TrySetResult(false);
    if (_interstitialLoadedTcs) _interstitialLoadedTcs->TrySetResult();
    if (_interstitialCloseTcs) _interstitialCloseTcs->TrySetResult();
    _initTcs.reset();
    _interstitialLoadedTcs.reset();
    _interstitialCloseTcs.reset();
}

// The environment variable wins over the configured key, unless it is unset or blank.
std::string MediationAdsService::AppKey() const {
    if (const char* env = std::getenv(kAppKeyVariable); env && !IsBlank(env)) return env;
    return _androidAppKey.value;
}

bool MediationAdsService::IsInterstitialAvailable() const {
    if (!_isInitialized || !sdk_) return false;
    try {
        return sdk_->IsLoaded(AdType::Interstitial) && sdk_->CanShow(AdType::Interstitial, "default") &&
               !sdk_->IsPrecache(AdType::Interstitial);
    } catch (const std::exception& e) {
        Log::Warning(fmt::format("[Ads] Interstitial check failed: {}", e.what()));
        return false;
    }
}

void MediationAdsService::CacheInterstitial() {
    try {
        sdk_->Cache(AdType::Interstitial);
    } catch (const std::exception& e) {
        // A cache that never started gets no event; schedule the next try ourselves.
        Log::Warning(fmt::format("[Ads] Cache failed: {}", e.what()));
        RetryCacheInterstitialAsync();
    }
}

// Callers during a running start share the task of _initTcs. A blank key fails before any state
// changes, so a later call can try again once a key is there.
Task<bool> MediationAdsService::InitializeAsync() {
    if (_isInitialized) return Task<bool>::FromResult(true);
    if (_initTcs) return _initTcs->task();
    if (_isInitializing) return Task<bool>::FromResult(false);
    if (IsBlank(AppKey())) {
        Log::Error("[Ads] Android app key is empty. Assign it in the MediationAdsService configuration.");
        return Task<bool>::FromResult(false);
    }
    _isInitializing = true;
    _initTcs = std::make_shared<Engine::CompletionSource<bool>>();
    auto outcome = _initTcs->task();  // taken first: a throwing SDK clears _initTcs inside the start below
    // Subscribed before the SDK is started, so its finished event finds a handler.
    SubscribeCallbacks();
    InitializeSdkAsync().Forget();
    return outcome;
}

Task<void> MediationAdsService::InitializeSdkAsync() {
    Engine::ComponentRef<MediationAdsService> self(this);
    co_await Engine::SwitchToMainThread();
    if (!self) co_return;
    try {
        sdk_->SetLogLevel(_enableVerboseLog ? Engine::Ads::SdkLogLevel::Verbose
                                            : Engine::Ads::SdkLogLevel::None);
        sdk_->SetTesting(_enableTesting);
        sdk_->SetAutoCache(AdType::Interstitial, false);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("[Ads] Init exception: {}", e.what()));
        FailInit();
        co_return;
    }
    co_await Engine::NextFrame{};
    if (!self) co_return;
    try {
        sdk_->Initialize(AppKey(), AdType::Interstitial);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("[Ads] Init exception: {}", e.what()));
        FailInit();
    }
}

void MediationAdsService::OnSdkInitialized(const Engine::Ads::InitializationFinishedArgs& e) {
    if (e.errors && !e.errors->empty()) {
        std::string joined;
        for (const std::string& err : *e.errors)
            joined += (joined.empty() ? "" : ", ") + err;
        Log::Error(fmt::format("[Ads] Init errors: {}", joined));
        FailInit();
        return;
    }
    CompleteInitOk();
    StartPreloadInterstitialAsync();
}

// Clearing both the flag and the source lets the next InitializeAsync start over.
void MediationAdsService::FailInit() {
    _isInitialized = false;
    _isInitializing = false;
    if (auto tcs = std::move(_initTcs)) tcs->TrySetResult(false);
    _initTcs.reset();
}

void MediationAdsService::CompleteInitOk() {
    // The flags change before the result is delivered, so a waiter that resumes at once already
    // sees the service as initialised.
    _isInitialized = true;
    _isInitializing = false;
    if (auto tcs = std::move(_initTcs)) tcs->TrySetResult(true);
    _initTcs.reset();
}

Task<bool> MediationAdsService::EnsureInitializedAsync() {
    Engine::ComponentRef<MediationAdsService> self(this);
    if (_isInitialized) co_return true;
    if (_initTcs) {
        // The task is taken into a local because _initTcs may be cleared while this coroutine
        // waits.
        auto t = _initTcs->task();
        co_return co_await t;
    }
    co_await InitializeAsync();
    if (!self) co_return false;
    if (_initTcs) {
        auto t = _initTcs->task();
        co_return co_await t;
    }
    // After a refused start, such as a blank key, there is no source to wait on and this gives
    // false.
    co_return _isInitialized;
}

void MediationAdsService::StartPreloadInterstitialAsync() {
    if (!_isInitialized || _interstitialPreloadStarted) return;
    // Set before the coroutine starts, so a repeated initialised event begins no second preload.
    _interstitialPreloadStarted = true;
    // The reference is a parameter, not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](Engine::ComponentRef<MediationAdsService> self) -> Task<void> {
        co_await Engine::SwitchToMainThread();
        co_await Engine::NextFrame{};
        if (self && self->_isInitialized) self->CacheInterstitial();
    }(this)
                                                              .Forget();
}

// Waits five seconds and asks again if the service still exists and is initialised. A cache
// request that throws comes back here, so the attempts go on five seconds apart.
void MediationAdsService::RetryCacheInterstitialAsync() {
    [](Engine::ComponentRef<MediationAdsService> self) -> Task<void> {
        co_await Engine::Delay(5.f);
        co_await Engine::SwitchToMainThread();
        if (self && self->_isInitialized) self->CacheInterstitial();
    }(this)
                                                              .Forget();
}

// Releases the caller that started the show and those that joined it, as they await the same
// source. With no show running, as when a cached ad expires, there is no source to settle.
void MediationAdsService::CompleteInterstitialWait() {
    _isShowingInterstitial = false;
    if (auto tcs = std::move(_interstitialCloseTcs)) tcs->TrySetResult();
    _interstitialCloseTcs.reset();
}

// A load nobody waits for, such as the preload, finds no source and changes nothing here.
void MediationAdsService::OnInterstitialLoaded() {
    if (auto tcs = std::move(_interstitialLoadedTcs)) tcs->TrySetResult();
    _interstitialLoadedTcs.reset();
}

// The load source is left unsettled on purpose of the wait: a show waiting for an ad can still be
// served by the retry, until its own timeout ends it.
void MediationAdsService::OnInterstitialFailedToLoad() {
    RetryCacheInterstitialAsync();
}
void MediationAdsService::OnInterstitialShowFailed() {
    CompleteInterstitialWait();
    RetryCacheInterstitialAsync();
}
void MediationAdsService::OnInterstitialClosed() {
    CompleteInterstitialWait();
    RetryCacheInterstitialAsync();
}
void MediationAdsService::OnInterstitialExpired() {
    CompleteInterstitialWait();
    RetryCacheInterstitialAsync();
}

void MediationAdsService::SubscribeCallbacks() {
    // Drops the handlers of an earlier, failed start, which would otherwise run twice per event.
    // It must come before sdk_ is replaced, because they belong to the SDK object held until now.
    UnsubscribeCallbacks();
    sdk_ = Engine::Ads::Current();
    Engine::ComponentRef<MediationAdsService> ref(this);
    // Held weakly, so the handlers do not keep the queue alive after its World.
    std::weak_ptr<Engine::MainThreadQueue> home = world().mainThreadQueue();
    using Engine::Ads::AdEventArgs;
    using Engine::Ads::MediationSdk;
    // Adapts a member function without parameters to an SDK handler, ignoring the event's
    // arguments.
    auto plain = [ref, home](void (MediationAdsService::*handler)()) {
        return [ref, home, handler](MediationSdk&, const AdEventArgs&) {
            OnMainThread(ref, home, [handler](MediationAdsService& s) { (s.*handler)(); });
        };
    };
    Subscriptions s;
    s.initialized = sdk_->initializationFinished.Subscribe(
        [ref, home](MediationSdk&, const Engine::Ads::InitializationFinishedArgs& e) {
            // The arguments are copied, because the queued call may run after the event has
            // returned.
            OnMainThread(ref, home, [e](MediationAdsService& service) { service.OnSdkInitialized(e); });
        });
    s.loaded = sdk_->interstitialLoaded.Subscribe(
        [ref, home](MediationSdk&, const Engine::Ads::InterstitialLoadedArgs&) {
            OnMainThread(ref, home, [](MediationAdsService& service) { service.OnInterstitialLoaded(); });
        });
    // The retry's own wait and cache request run on the main thread.
    s.failedToLoad =
        sdk_->interstitialFailedToLoad.Subscribe(plain(&MediationAdsService::OnInterstitialFailedToLoad));
    s.showFailed =
        sdk_->interstitialShowFailed.Subscribe(plain(&MediationAdsService::OnInterstitialShowFailed));
    s.closed = sdk_->interstitialClosed.Subscribe(plain(&MediationAdsService::OnInterstitialClosed));
    s.expired = sdk_->interstitialExpired.Subscribe(plain(&MediationAdsService::OnInterstitialExpired));
    subscriptions_ = s;
}

void MediationAdsService::UnsubscribeCallbacks() {
    // A repeated call finds no subscriptions and returns, so onDestroyed may call this whether or
    // not a start was made.
    if (!subscriptions_ || !sdk_) return;
    sdk_->initializationFinished.Unsubscribe(subscriptions_->initialized);
    sdk_->interstitialLoaded.Unsubscribe(subscriptions_->loaded);
    sdk_->interstitialFailedToLoad.Unsubscribe(subscriptions_->failedToLoad);
    sdk_->interstitialShowFailed.Unsubscribe(subscriptions_->showFailed);
    sdk_->interstitialClosed.Unsubscribe(subscriptions_->closed);
    sdk_->interstitialExpired.Unsubscribe(subscriptions_->expired);
    subscriptions_.reset();
}

Task<void> MediationAdsService::ShowInterstitialAsync() {
    Engine::ComponentRef<MediationAdsService> self(this);
    bool ready = co_await EnsureInitializedAsync();
    if (!ready || !self) co_return;
    co_await Engine::SwitchToMainThread();
    if (!self) co_return;
    if (_isShowingInterstitial) {
        if (_interstitialCloseTcs) {
            auto closed = _interstitialCloseTcs->task();
            co_await closed;
        }
        co_return;
    }
    if (!IsInterstitialAvailable()) {
        if (auto older = std::move(_interstitialLoadedTcs)) older->TrySetResult();
        auto loaded = std::make_shared<Engine::CompletionSource<void>>();
        _interstitialLoadedTcs = loaded;
        if (IsInterstitialAvailable())
            loaded->TrySetResult();
        else
            CacheInterstitial();
        bool timedOut = co_await Engine::WaitWithTimeout(loaded->task(), _loadTimeoutSec);
        if (!self || timedOut || !IsInterstitialAvailable()) co_return;
    }
    _isShowingInterstitial = true;
    if (auto previous = std::move(_interstitialCloseTcs)) previous->TrySetResult();
    _interstitialCloseTcs = std::make_shared<Engine::CompletionSource<void>>();
    auto closed = _interstitialCloseTcs->task();
    try {
        sdk_->Show(AdType::Interstitial);
    } catch (const std::exception& e) {
        // No close will ever come for a show that never started.
        Log::Warning(fmt::format("[Ads] Show failed: {}", e.what()));
        CompleteInterstitialWait();
        RetryCacheInterstitialAsync();
    }
    co_await closed;
}

}  // namespace Meta::Ads
