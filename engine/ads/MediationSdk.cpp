#include "engine/ads/MediationSdk.h"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "engine/ads/OffSdk.h"
#include "engine/ads/SandboxConfig.h"
#include "engine/ads/SandboxSdk.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace Engine::Ads {

namespace {
std::mutex gMutex;
std::shared_ptr<MediationSdk> gCurrent;
std::function<void(bool)> gPauseListener;  // main thread only

// Headless runs need an ad that closes by itself; an ad with its own setting keeps it.
constexpr double kHeadlessAutoCloseSeconds = 2.0;
}  // namespace

std::shared_ptr<MediationSdk> Current() {
    std::lock_guard lock(gMutex);
    if (!gCurrent) {
        SdkOptions options;
        if (const char* dir = std::getenv("BREVMOOR_ASSETS")) options.assetDir = dir;
        gCurrent = CreateSdk(options);
    }
    return gCurrent;
}

void Install(std::shared_ptr<MediationSdk> sdk) {
    std::shared_ptr<MediationSdk> old;
    {
        std::lock_guard lock(gMutex);
        old = std::move(gCurrent);
        gCurrent = std::move(sdk);
    }
    // `old` goes here, outside the lock: a sandbox joins its thread.
}

void SetPauseListener(std::function<void(bool paused)> listener) {
    gPauseListener = std::move(listener);
}

void NotifyPauseListener(bool paused) {
    // As on a phone, the game is not heard behind an ad.
    Audio::SetPaused(paused);
    if (gPauseListener) gPauseListener(paused);
}

std::optional<SdkMode> ParseSdkMode(const std::string& text) {
    if (text == "sandbox") return SdkMode::Sandbox;
    if (text == "off") return SdkMode::Off;
    if (text == "fail") return SdkMode::Fail;
    return std::nullopt;
}

std::shared_ptr<MediationSdk> CreateSdk(const SdkOptions& options) {
    if (options.mode == SdkMode::Off) return std::make_shared<OffSdk>();
    SandboxConfig config;
    if (!options.assetDir.empty()) {
        auto loaded = LoadSandboxConfig(options.assetDir);
        for (const std::string& e : loaded.errors)
            Log::Error(fmt::format("[AdsSdk] {}", e));
        config = std::move(loaded.config);
    }
    if (options.mode == SdkMode::Fail) config.fillRate = 0;
    if (options.seed) config.seed = *options.seed;
    if (options.headless && !config.autoCloseSeconds) config.autoCloseSeconds = kHeadlessAutoCloseSeconds;
    return std::make_shared<SandboxSdk>(std::move(config));
}

}  // namespace Engine::Ads
