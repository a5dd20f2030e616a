#pragma once
// The sandbox network's settings, read from assets/ads/sandbox.json. Every key is optional.
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Validate.h"

namespace Engine::Ads {

struct SandboxConfig {
    /// Game seconds from Initialize to initializationFinished.
    double initDelaySeconds = 0.5;
    /// Reported by initializationFinished; non-empty means initialisation failed.
    std::vector<std::string> initErrors;
    /// Share of cache requests that load (0..1); the rest fail to load.
    double fillRate = 0.9;
    /// A load takes a uniform time in [min, max] game seconds.
    double loadLatencyMinSeconds = 0.5;
    double loadLatencyMaxSeconds = 2.5;
    /// Share of loaded ads that are precache ads (0..1).
    double precacheShare = 0.1;
    /// A held ad expires this many game seconds after loading; 0 or less: never.
    double expirySeconds = 1800;
    /// Share of shows that fail (0..1).
    double showFailureRate = 0.0;
    /// Overlay seconds before its close button appears.
    double closeButtonDelaySeconds = 3;
    /// Overlay seconds after which the ad closes by itself; absent: only the close button closes it.
    std::optional<double> autoCloseSeconds;
    /// Placements that may show an ad now.
    std::vector<std::string> placements{"default"};
    unsigned seed = 1;
};

struct SandboxConfigResult {
    SandboxConfig config;
    /// "<file>: <json path>: <problem>", one per problem; the defaults stand for bad keys.
    std::vector<std::string> errors;
};

/// Where the settings sit in the asset folder.
inline constexpr const char* kSandboxConfigPath = "ads/sandbox.json";

SandboxConfigResult ParseSandboxConfig(const std::string& jsonText, const std::string& fileName);
/// Reads ads/sandbox.json of the asset folder `assetDir` by the folder's rules: a regular file of
/// at most FileLimits::kAdSettings that no link leads out of the folder; anything else is an
/// error naming the file, and the defaults hold. A missing file gives the defaults and no error.
SandboxConfigResult LoadSandboxConfig(const std::string& assetDir);

/// The settings as a kind of `brevmoor validate`: ads/sandbox.json of the asset folder, read as
/// the game reads it, or a file given by path (an "ads" folder's .json).
Validator::Kind SandboxConfigKind();

}  // namespace Engine::Ads
