// Installs the ad SDK the command line chose (--ads), once per run, after the World exists and
// before the boot scene registers the ad service. Window and headless runs share the start-up
// hooks of the one runner.
#include <optional>

#include <fmt/format.h>

#include "engine/ads/MediationSdk.h"
#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"
#include "game/Infrastructure/Startup.h"

namespace Infrastructure {

void InstallChosenSdk(Engine::World&, const Engine::LaunchOptions& options) {
    std::optional<Engine::Ads::SdkMode> mode = Engine::Ads::ParseSdkMode(options.ads);
    if (!mode) {
        // The command line refuses other modes; a programmatic caller gets the default.
        Engine::Log::Warning(fmt::format("[Ads] Unknown ad mode '{}'; using the sandbox.", options.ads));
        mode = Engine::Ads::SdkMode::Sandbox;
    }
    Engine::Ads::SdkOptions sdk;
    sdk.mode = *mode;
    sdk.assetDir = Engine::AssetFolder::Root();
    sdk.headless = options.headless;
    if (options.seed) sdk.seed = static_cast<unsigned>(*options.seed);
    Engine::Ads::Install(Engine::Ads::CreateSdk(sdk));
}

}  // namespace Infrastructure
