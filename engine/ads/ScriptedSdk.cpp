/*
 * Stands in for a real SDK in tests: operations go through Record, which logs them and may throw,
 * and then answer from flags the test sets. The Fire methods raise events directly on the caller's
 * thread, some updating those flags first.
 */
#include "engine/ads/ScriptedSdk.h"

#include <algorithm>
#include <stdexcept>

namespace Engine::Ads {

void ScriptedSdk::Record(const std::string& call) {
    // Cuts the argument off, so "CanShow(default)" is looked up as "CanShow"; a call without a
    // parenthesis is used whole.
    std::string name = call.substr(0, call.find('('));
    std::lock_guard lock(mutex_);
    // Logged before the throw, so a failing call still shows up in Calls().
    calls_.push_back(call);
    if (throwing_.count(name)) throw std::runtime_error("scripted failure in " + name);
}

void ScriptedSdk::SetLogLevel(SdkLogLevel level) {
    Record(level == SdkLogLevel::Verbose ? "SetLogLevel(Verbose)" : "SetLogLevel(None)");
}
void ScriptedSdk::SetTesting(bool testing) {
    Record(testing ? "SetTesting(true)" : "SetTesting(false)");
}
void ScriptedSdk::SetAutoCache(AdType, bool autoCache) {
    Record(autoCache ? "SetAutoCache(true)" : "SetAutoCache(false)");
}
void ScriptedSdk::Initialize(const std::string& appKey, AdType) {
    {
        std::lock_guard lock(mutex_);
        // Stored before Record, so the key can be read back even when Initialize is set to throw.
        appKey_ = appKey;
    }
    Record("Initialize");
}
void ScriptedSdk::Cache(AdType) {
    Record("Cache");
}
bool ScriptedSdk::IsLoaded(AdType) {
    Record("IsLoaded");
    return loaded;
}
bool ScriptedSdk::CanShow(AdType, const std::string& placement) {
    Record("CanShow(" + placement + ")");
    return canShow;
}
bool ScriptedSdk::IsPrecache(AdType) {
    Record("IsPrecache");
    return precache;
}
bool ScriptedSdk::Show(AdType) {
    Record("Show");
    // One atomic step, so of two Show calls racing for one ad only one returns true. If Record
    // throws, the ad stays held.
    bool was = loaded.exchange(false);
    return was;
}

void ScriptedSdk::ThrowOn(const std::string& operation) {
    std::lock_guard lock(mutex_);
    throwing_.insert(operation);
}

std::vector<std::string> ScriptedSdk::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}
int ScriptedSdk::Count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    // Matches the whole text: "CanShow" does not count "CanShow(default)".
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}
void ScriptedSdk::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}
std::optional<std::string> ScriptedSdk::lastAppKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void ScriptedSdk::FireInitialized(std::optional<std::vector<std::string>> errors) {
    initializationFinished.Raise(*this, InitializationFinishedArgs{std::move(errors)});
}
void ScriptedSdk::FireLoaded(bool isPrecache) {
    // Both flags are set before the event, so a handler that asks IsLoaded or IsPrecache gets the
    // new answer.
    precache = isPrecache;
    loaded = true;
    interstitialLoaded.Raise(*this, InterstitialLoadedArgs{isPrecache});
}
void ScriptedSdk::FireFailedToLoad() {
    interstitialFailedToLoad.Raise(*this, {});
}
void ScriptedSdk::FireShowFailed() {
    interstitialShowFailed.Raise(*this, {});
}
void ScriptedSdk::FireShown() {
    interstitialShown.Raise(*this, {});
}
void ScriptedSdk::FireClicked() {
    interstitialClicked.Raise(*this, {});
}
void ScriptedSdk::FireClosed() {
    interstitialClosed.Raise(*this, {});
}
void ScriptedSdk::FireExpired() {
    loaded = false;
    interstitialExpired.Raise(*this, {});
}

}  // namespace Engine::Ads
