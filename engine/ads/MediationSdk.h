#pragma once
// The mediation SDK as the game sees it: one process-wide SDK, interstitials only. Operations are
// called on the main thread; events may be raised on any thread (the SDK's own, or a test's).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ads {

enum class SdkLogLevel { None, Verbose };
/// The one ad type the game uses; kept as a type so calls read like the SDK's.
enum class AdType { Interstitial };

class MediationSdk;

struct InitializationFinishedArgs {
    /// Absent or empty on success.
    std::optional<std::vector<std::string>> errors;
};
struct InterstitialLoadedArgs {
    bool isPrecache = false;
};
struct AdEventArgs {};

/// A thread-safe event: handlers may subscribe, unsubscribe and be raised from any thread.
/// Raising calls a snapshot of the handlers outside the lock, so a handler may unsubscribe
/// (itself or others) or call back into the SDK. After Unsubscribe returns, a call already
/// running on another thread may still finish: handlers must not own what they touch.
template <class Args>
class SdkEvent {
public:
    using Handler = std::function<void(MediationSdk& sender, const Args& args)>;
    using HandlerId = int;

    HandlerId Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        int id = nextId_++;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Unsubscribe(HandlerId id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void Raise(MediationSdk& sender, const Args& args) const {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (const Entry& e : snapshot)
            if (StillSubscribed(e.id)) (*e.handler)(sender, args);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
    };
    bool StillSubscribed(int id) const {
        std::lock_guard lock(mutex_);
        for (const Entry& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    mutable std::mutex mutex_;
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

/// Operations and events of the mediation SDK. Implementations: SandboxSdk (the embedded
/// default), OffSdk (`--ads off`), SandboxSdk with every load failing (`--ads fail`), ScriptedSdk
/// (tests). Any operation may throw; callers treat a throw as a failed call.
class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    virtual void SetLogLevel(SdkLogLevel level) = 0;
    virtual void SetTesting(bool testing) = 0;
    virtual void SetAutoCache(AdType type, bool autoCache) = 0;
    /// Raises initializationFinished later, on the SDK's thread.
    virtual void Initialize(const std::string& appKey, AdType types) = 0;
    /// Starts loading one ad; the outcome arrives as interstitialLoaded or interstitialFailedToLoad.
    virtual void Cache(AdType type) = 0;
    virtual bool IsLoaded(AdType type) = 0;
    virtual bool CanShow(AdType type, const std::string& placement) = 0;
    virtual bool IsPrecache(AdType type) = 0;
    /// Puts the held ad on screen; the outcome arrives as interstitialShown + interstitialClosed,
    /// or interstitialShowFailed.
    virtual bool Show(AdType type) = 0;

    SdkEvent<InitializationFinishedArgs> initializationFinished;
    SdkEvent<InterstitialLoadedArgs> interstitialLoaded;
    SdkEvent<AdEventArgs> interstitialFailedToLoad;
    SdkEvent<AdEventArgs> interstitialShowFailed;
    SdkEvent<AdEventArgs> interstitialShown;
    SdkEvent<AdEventArgs> interstitialClicked;
    SdkEvent<AdEventArgs> interstitialClosed;
    SdkEvent<AdEventArgs> interstitialExpired;
};

/// The process-wide SDK. Until one is installed, Current() installs a sandbox with the settings
/// of `<asset folder>/ads/sandbox.json` (see SandboxConfig), or its defaults when there is none.
std::shared_ptr<MediationSdk> Current();
/// Replaces the process-wide SDK (tests install a ScriptedSdk; the app installs the --ads mode).
void Install(std::shared_ptr<MediationSdk> sdk);

/// Called on the main thread when an ad takes the screen (true) and gives it back (false): pauses
/// audio (Audio::SetPaused), then tells the one listener, if any (empty removes it).
void SetPauseListener(std::function<void(bool paused)> listener);
void NotifyPauseListener(bool paused);

enum class SdkMode { Sandbox, Off, Fail };
/// "sandbox", "off" or "fail"; nullopt for anything else.
std::optional<SdkMode> ParseSdkMode(const std::string& text);

struct SdkOptions {
    SdkMode mode = SdkMode::Sandbox;
    /// Folder holding ads/sandbox.json; empty: the built-in sandbox defaults.
    std::string assetDir;
    /// Headless runs close the sandbox's interstitial by themselves (autoCloseSeconds), since
    /// nobody taps its close button.
    bool headless = false;
    std::optional<unsigned> seed;
};
/// Builds the SDK of a mode. A bad sandbox.json is logged (file and place) and the defaults serve.
std::shared_ptr<MediationSdk> CreateSdk(const SdkOptions& options);

}  // namespace Engine::Ads
