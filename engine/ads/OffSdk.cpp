/*
 * Answers each request with its failure event, raised inside the call itself, so handlers run
 * before Initialize, Cache or Show returns.
 */
#include "engine/ads/OffSdk.h"

namespace Engine::Ads {

void OffSdk::Initialize(const std::string&, AdType) {
    initializationFinished.Raise(*this, InitializationFinishedArgs{std::vector<std::string>{kReason}});
}

void OffSdk::Cache(AdType) {
    interstitialFailedToLoad.Raise(*this, {});
}

bool OffSdk::Show(AdType) {
    interstitialShowFailed.Raise(*this, {});
    return false;
}

}  // namespace Engine::Ads
