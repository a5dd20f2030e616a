#pragma once
#include "engine/core/async/Task.h"

namespace Meta::Ads {

/// What the game asks of advertising. Every member is called on the main thread.
class IAdsService {
public:
    virtual ~IAdsService() = default;
    /// True once the SDK reported a successful initialisation.
    virtual bool IsInitialized() const = 0;
    /// True when ads are ready, false when initialisation is impossible or failed; concurrent
    /// calls share one outcome.
    virtual Engine::Task<bool> InitializeAsync() = 0;
    /// Completes when one interstitial attempt is over; "no ad" is not an error and never faults.
    virtual Engine::Task<void> ShowInterstitialAsync() = 0;
};

}  // namespace Meta::Ads
