#pragma once
// Runner: one run of the game as the command line asks for it, in a window or headless. It makes
// the World and its scene manager, runs the start-up hooks (engine/core/Startup.h: the game joins
// a run through them: the ad SDK, the --lang choice...), opens the frontend, loads the first scene and steps
// frames until the input script quits, the window closes, --frames / --seconds are reached, or the
// --until-scene scene has been shown (that frame presented; logged, for start-up timing).
//
// The run clock is the World's unscaled time: it counts every stepped frame, also while the World
// is paused behind an ad, so input-script times and --seconds go on then; in a headless run
// without a pause it equals game time. Frames the app spends in the background are not stepped
// and not counted.
//
// Without a frontend the run is headless: a fixed frame time (kFrameTime) as fast as the CPU
// allows, silent audio, the screen the --window size, and every frame waits for the file reads
// and scene parses started before it, so the same options give the same frames and the same log.
#include <functional>
#include <memory>

#include "engine/app/CommandLine.h"
#include "engine/app/Frontend.h"

namespace Engine {

class World;
class SceneManager;
class InputScriptPlayer;

/// Applies the options every mode shares: --log, --assets, --prefs, --seed, --mute. False (with
/// the reason printed) when the log file cannot be opened.
bool ApplyCommonOptions(const CommandLine& options);

class Runner {
public:
    /// A run in `frontend` (the window), or headless when there is none; `options.headless` is
    /// made to say which, so start-up hooks read the truth.
    explicit Runner(CommandLine options, std::unique_ptr<Frontend> frontend = nullptr);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Starts and steps to the end; the process exit code (0 ok, 1 errors).
    int Run();
    /// World, scene manager, input script, start-up hooks, frontend, first scene. False (with one
    /// error logged for what went wrong) when the run cannot start.
    bool Start();
    /// One frame, unless the run has already ended; false once it has.
    bool StepFrame();
    /// Whether the run is over: quit, window closed, a --frames / --seconds limit reached, or the
    /// --until-scene scene shown.
    bool Finished() const;

    /// Seconds of run time so far (see above).
    double runTime() const;
    long long framesRun() const { return frames_; }
    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }
    Frontend* frontend() { return frontend_.get(); }
    bool headless() const { return !frontend_; }

    static constexpr float kFrameTime = 1.f / 60.f;

private:
    CommandLine options_;
    std::unique_ptr<Frontend> frontend_;
    bool frontendOpen_ = false;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<InputScriptPlayer> script_;
    long long frames_ = 0;
    bool closed_ = false;
    bool untilSceneShown_ = false;
};

}  // namespace Engine
