#pragma once
// The game's start-up hooks (engine/core/Startup.h), added in this order by RegisterInfrastructure.
#include "engine/core/Startup.h"

namespace Infrastructure {

/// Installs the ad SDK the command line chose (--ads), before the boot scene registers the ad
/// service.
void InstallChosenSdk(Engine::World& world, const Engine::LaunchOptions& options);
/// `--lang CODE` saved as the player's choice of language.
void ApplyLanguageOption(Engine::World& world, const Engine::LaunchOptions& options);
/// The player's saved master volume, from the first frame of a run, boot scene or not.
void ApplySavedVolume(Engine::World& world, const Engine::LaunchOptions& options);

}  // namespace Infrastructure
