#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Meta/Ads/AdsRunner.h"
#include "game/Meta/Ads/MediationAdsService.h"

namespace Brevmoor {

void RegisterMeta() {
    Engine::Registry::Add<Infrastructure::AdsRunner>();
    Engine::Registry::Add<Meta::Ads::MediationAdsService>();
}

}  // namespace Brevmoor
