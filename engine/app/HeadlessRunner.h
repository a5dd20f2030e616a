#pragma once
// The headless app: a World stepped with a fixed frame time (1/60 s) as fast as the CPU allows,
// starting from a scene of the list, optionally replaying an input script, until the script quits
// or --seconds / --frames run out. Other modules join through start-up hooks (the ad service, the
// silent audio backend...), which run once the World and the scene manager exist and before the
// first scene loads.
#include <functional>
#include <memory>

#include "engine/app/CommandLine.h"

namespace Engine {

class World;
class SceneManager;
class InputScriptPlayer;

/// Applies the options every mode shares: --log, --assets, --prefs, --seed. False (with the
/// reason printed) when the log file cannot be opened.
bool ApplyCommonOptions(const CommandLine& options);

class HeadlessRunner {
public:
    using StartupHook = std::function<void(World&, const CommandLine&)>;
    /// Registered from static initialisers or main, before Run().
    static void AddStartupHook(StartupHook hook);

    explicit HeadlessRunner(CommandLine options);
    ~HeadlessRunner();

    /// Sets everything up and runs to the end; the process exit code (0 ok, 1 errors).
    int Run();
    /// Sets up without running (tests): world, scene manager, script, first scene. False on errors.
    bool Start();
    /// One frame; false once the run should end.
    bool StepFrame();

    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }
    static constexpr float kFrameTime = 1.f / 60.f;

private:
    CommandLine options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<InputScriptPlayer> script_;
    long long frames_ = 0;
};

}  // namespace Engine
