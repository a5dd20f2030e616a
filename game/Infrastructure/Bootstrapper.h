#pragma once
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Task.h"
#include "engine/scene/SceneManager.h"

namespace Engine {
class ComponentCheck;
}  // namespace Engine

namespace Meta::Ads {
class MediationAdsService;
}

namespace Infrastructure {

/// The boot scene's first mover: registers the ad service, initialises it and opens the first scene
/// (activated once a language manager alive by then has read its files).
class Bootstrapper : public Engine::Component {
public:
    /// A second Bootstrapper removes its object; the first becomes persistent and registers ads.
    void onCreated() override;
    /// Starts the boot task.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<Bootstrapper>& c);
    /// What `brevmoor validate` checks beyond the field types (a ComponentCheck rule).
    static void Check(const Bootstrapper& b, Engine::ComponentCheck& check);
    /// Forgets that a boot happened, as at process start (tests only).
    static void ResetProcessStateForTests() { _bootstrapped = false; }
    /// The load of the first scene once boot has asked for it (invalid before).
    const Engine::AsyncLoad& firstSceneLoad() const { return load_; }

    Engine::ComponentRef<Meta::Ads::MediationAdsService> _mediationAdsService;
    int _sceneBuildIndexToLoad = 1;

private:
    Engine::Task<void> BootstrapAsync();
    static bool _bootstrapped;
    Engine::AsyncLoad load_;
};

}  // namespace Infrastructure
