#pragma once
// SoakRun: the game played for a long stretch of run time inside this process, started as the
// brevmoor executable starts it (the Runner, the boot scene, the sandbox ad SDK, a window or
// headless). An autopilot plays the story through the touch controls again and again, ending
// each round one of three ways in turn (the final screen's Restart, its Main menu, the pause
// button at a random moment), while RandomPlay fidgets over it. It samples resident memory at
// fixed steps of the run clock and reads the log as it goes. Everything random comes from the
// seed: with the same options a headless run is the same run.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "tests/soak/LogWatch.h"
#include "tests/soak/MemorySampler.h"
#include "tests/soak/StoryRoute.h"

namespace Engine {
class World;
}
namespace Engine::Ads {
class MediationSdk;
}

namespace Soak {

class Autopilot;
class RandomPlay;

class SoakRun {
public:
    struct Options {
        double seconds = 300.0;
        uint64_t seed = 1;
        bool window = false;  // a window (needs a display: xvfb-run -a), else headless
        /// Memory counts as flat when, from here on, the later half of the samples stands at most
        /// `maxGrowth` above the earlier half (their lows and their highs).
        double warmupSeconds = 180.0;
        double sampleEverySeconds = 10.0;
        double maxGrowth = 0.05;
        /// False: memory is sampled and shown but does not decide the run.
        bool judgeMemory = true;
        /// Headless frames take at least this much wall time (0: as fast as the CPU allows), so
        /// other threads of the test see the game at every stage.
        double minFrameWallSeconds = 0.0;
        std::string assets;   // the asset folder the game runs on
        std::string workDir;  // made if missing; the run's preferences and log.txt go here
        std::string lang = "en";
        /// The preferences file the run starts with (JSON; empty: none, as on a first start).
        std::string preferences;
        /// Takes the place of the --ads SDK before the boot scene's first frame (a test's own).
        std::shared_ptr<Engine::Ads::MediationSdk> sdk;
        /// Error lines that are by design in this run, besides ExpectedErrors().
        std::vector<LogWatch::Expected> alsoExpected;
    };

    struct Report {
        bool started = false;
        double runTime = 0.0, wallSeconds = 0.0;
        long long frames = 0;
        bool window = false;
        uint64_t seed = 0;

        int gameStarts = 0;  // Game scene activations
        int newGames = 0, restarts = 0, finalMenuReturns = 0, pauseReturns = 0;
        int storiesFinished = 0;
        int adsShown = 0, adCloseTaps = 0;
        int stuck = 0, retries = 0;
        int pausesResumed = 0;                  // the pause panel, opened by random play, closed by the soak
        std::vector<std::string> stuckReasons;  // the first few
        std::string lastStep;                   // the autopilot's step when the run ended
        std::map<std::string, int> randomPlay;  // gestures by kind
        std::map<std::string, int> beats;       // counted log lines (scenes, checkpoints)

        std::vector<MemorySampler::Sample> memory;
        double warmupSeconds = 0.0, maxGrowth = 0.0;
        std::optional<MemorySampler::Spread> afterWarmup, heapAfterWarmup;
        std::optional<MemorySampler::Trend> residentTrend, heapTrend;
        size_t peakResident = 0;
        /// False in sanitizer builds, whose allocators keep freed memory aside on purpose, and
        /// when the options say so.
        bool memoryMeaningful = true;

        int unexpectedErrorCount = 0;
        std::map<std::string, int> unexpectedErrors, expectedErrors, warnings;
        std::string logFile;

        /// Whether resident memory after the warm-up grows by at most maxGrowth from the earlier
        /// half of the samples to the later (true without enough samples).
        bool MemoryFlat() const;
        /// Empty when the run passed: it started, nothing got stuck, no unexpected error, flat memory.
        std::vector<std::string> Failures() const;
        std::string Text() const;
    };

    explicit SoakRun(Options options);
    ~SoakRun();
    Report Run();

    /// Error lines the soak itself provokes, with the reason each is by design.
    static std::vector<LogWatch::Expected> ExpectedErrors();
    /// Log lines counted as the story's beats.
    static std::vector<std::string> Beats();

private:
    using Exit = StoryRoute::Exit;
    enum class Phase { Waiting, MenuDwell, Starting, Story, Leaving };

    void OnFrame(Engine::World& world);
    void WatchAds(Engine::World& world, bool panelPaused);
    /// The pause panel that random play opened: closed again a moment later, as a player would.
    void ResumeAfterAWhile(Engine::World& world);
    /// A finger of the soak's own on a UI object, lifted two frames later.
    void TapSide(Engine::Vec2 at);
    void StartRound(Engine::World& world);
    void Leave(Exit exit, const std::string& label);
    Exit NextExit();
    void NoteStuck();

    Options options_;
    Report report_;
    std::mt19937_64 rng_;
    std::vector<Exit> exits_;  // the shuffled three, drawn from the back
    Autopilot* pilot_ = nullptr;
    RandomPlay* noise_ = nullptr;

    Phase phase_ = Phase::Waiting;
    Engine::ObjectRef menuMarker_;  // New Game of the menu seen last
    Engine::ObjectRef gamePlayer_;  // the player of the Game scene seen last
    double roundStart_ = 0.0, dwellUntil_ = 0.0, abortAt_ = 0.0;
    Exit exit_ = Exit::Restart;
    enum class Pending { None, NewGame, PauseButton, Restart, MainMenu } pending_ = Pending::None;

    bool wasPaused_ = false;
    double closeAt_ = -1.0;   // run time to tap the ad's close button
    double resumeAt_ = -1.0;  // run time to close the pause panel random play opened
    int sideFrames_ = -1;     // frames until the soak's own finger lifts; -1: none down
    Engine::Vec2 sidePos_{0.f};
};

}  // namespace Soak
