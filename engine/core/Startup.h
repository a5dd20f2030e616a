#pragma once
// Start-up hooks: what a game's folders add to each run (the ad SDK the command line chose, the
// --lang choice, the saved volume). The folders' Register functions add them at start; the runner
// (engine/app) calls them in the order added, once per run, once the World and its scene manager
// exist and before the frontend opens and the first scene loads.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class World;

/// What a run was asked for that start-up hooks may read (the command line's options).
struct LaunchOptions {
    bool headless = false;         // no window: fixed frame time, silent audio
    std::optional<uint64_t> seed;  // --seed N
    std::string lang;              // --lang CODE, or ""
    std::string ads = "sandbox";   // --ads sandbox | off | fail
};

using StartupHook = std::function<void(World&, const LaunchOptions&)>;
/// At start, before any run begins.
void AddStartupHook(StartupHook hook);
const std::vector<StartupHook>& StartupHooks();

}  // namespace Engine
