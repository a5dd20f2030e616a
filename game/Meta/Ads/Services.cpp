#include "game/Meta/Ads/Services.h"

namespace Meta::Ads {

namespace {
// Kept in a controller so the service gets the same liveness test as the facade.
std::unique_ptr<Meta::Ads::AdsController> gService;
std::shared_ptr<Meta::Ads::AdsController> gController;
}  // namespace

IAdsService* Services::AdsService() {
    return gService ? gService->adsService() : nullptr;
}

void Services::SetAdsService(IAdsService* service) {
    gService = service ? std::make_unique<Meta::Ads::AdsController>(service) : nullptr;
}

class AdsController* Services::AdsController() {
    if (!gController || !gController->adsService()) return nullptr;
    return gController.get();
}

void Services::SetAdsController(AdsControllerPtr controller) {
    gController = std::move(controller);
}

}  // namespace Meta::Ads
