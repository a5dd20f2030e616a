#pragma once
// OffSdk (`--ads off`): an SDK that never initialises. Initialize reports an error at once, on
// the caller's thread; nothing ever loads or shows. The game plays on without ads.
#include "engine/ads/MediationSdk.h"

namespace Engine::Ads {

class OffSdk : public MediationSdk {
public:
    static constexpr const char* kReason = "ads are switched off (--ads off)";

    void SetLogLevel(SdkLogLevel) override {}
    void SetTesting(bool) override {}
    void SetAutoCache(AdType, bool) override {}
    void Initialize(const std::string& appKey, AdType types) override;
    void Cache(AdType type) override;
    bool IsLoaded(AdType) override { return false; }
    bool CanShow(AdType, const std::string&) override { return false; }
    bool IsPrecache(AdType) override { return false; }
    bool Show(AdType type) override;
};

}  // namespace Engine::Ads
