/*
 * Forwards interstitial requests to the ad service, first checking that a service which is a
 * component still exists in the current World.
 */
#include "game/Meta/Ads/AdsController.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace Meta::Ads {

AdsController::AdsController(IAdsService* adsService) : _adsService(adsService) {
    if (auto* c = dynamic_cast<Engine::Component*>(adsService)) {
        _component = c;
        _world = &c->world();
    }
}

IAdsService* AdsController::adsService() const {
    // A service that is no component leaves _world null and skips this test.
    if (_world && (_world != Engine::World::Current() || !_component)) return nullptr;
    return _adsService;
}

Engine::Task<void> AdsController::ShowInterstitialAsync() {
    IAdsService* service = adsService();
    if (!service) return Engine::CompletedTask();
    return service->ShowInterstitialAsync();
}

}  // namespace Meta::Ads
