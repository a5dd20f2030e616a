#pragma once
// ScriptedSdk: the SDK for tests. It records every operation and answers the questions with what
// the test set; no event fires unless the test fires it, from whichever thread it chooses. Every
// member is safe to use from any thread.
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/MediationSdk.h"

namespace Engine::Ads {

class ScriptedSdk : public MediationSdk {
public:
    void SetLogLevel(SdkLogLevel level) override;
    void SetTesting(bool testing) override;
    void SetAutoCache(AdType type, bool autoCache) override;
    void Initialize(const std::string& appKey, AdType types) override;
    void Cache(AdType type) override;
    bool IsLoaded(AdType type) override;
    bool CanShow(AdType type, const std::string& placement) override;
    bool IsPrecache(AdType type) override;
    /// Records the call; a shown ad is no longer held (IsLoaded turns false).
    bool Show(AdType type) override;

    // --- What the questions answer ---
    std::atomic<bool> loaded{false};
    std::atomic<bool> canShow{true};
    std::atomic<bool> precache{false};
    /// Operations named here ("Initialize", "SetLogLevel", ...) throw std::runtime_error.
    void ThrowOn(const std::string& operation);

    // --- What happened ---
    /// Operation names in call order, with the argument where it matters:
    /// "SetLogLevel(None)", "SetTesting(false)", "SetAutoCache(false)", "Initialize", "Cache",
    /// "IsLoaded", "CanShow(default)", "IsPrecache", "Show".
    std::vector<std::string> Calls() const;
    int Count(const std::string& call) const;
    void ClearCalls();
    std::optional<std::string> lastAppKey() const;

    // --- Events, raised on the calling thread ---
    void FireInitialized(std::optional<std::vector<std::string>> errors = std::nullopt);
    /// Also marks an ad held (loaded = true, precache as given).
    void FireLoaded(bool isPrecache = false);
    void FireFailedToLoad();
    void FireShowFailed();
    void FireShown();
    void FireClicked();
    void FireClosed();
    void FireExpired();

private:
    void Record(const std::string& call);
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::set<std::string> throwing_;
    std::optional<std::string> appKey_;
};

}  // namespace Engine::Ads
