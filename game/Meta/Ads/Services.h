#pragma once
#include <memory>

#include "game/Meta/Ads/AdsController.h"
#include "game/Meta/Ads/IAdsService.h"

namespace Meta::Ads {

using AdsControllerPtr = std::shared_ptr<AdsController>;

/// The process-wide registry: written once by the boot scene, read by everyone after. Nothing
/// clears it; a registered component that has been destroyed reads as empty.
class Services {
public:
    Services() = delete;
    static IAdsService* AdsService();
    static void SetAdsService(IAdsService* service);
    static class AdsController* AdsController();
    static void SetAdsController(AdsControllerPtr controller);
};

}  // namespace Meta::Ads
