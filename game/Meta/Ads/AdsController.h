#pragma once
#include "engine/core/Ref.h"
#include "game/Meta/Ads/IAdsService.h"

namespace Engine {
class World;
}

namespace Meta::Ads {

/// The facade every game system uses to request interstitials.
class AdsController {
public:
    explicit AdsController(IAdsService* adsService);
    /// The service's own task; a service that no longer exists gives a completed one.
    Engine::Task<void> ShowInterstitialAsync();
    IAdsService* adsService() const;

private:
    IAdsService* _adsService;
    // A service that is a component is only used while it lives (live-instance rule).
    Engine::ComponentRef<Engine::Component> _component;
    Engine::World* _world = nullptr;
};

}  // namespace Meta::Ads
