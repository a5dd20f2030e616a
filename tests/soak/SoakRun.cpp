#include "tests/soak/SoakRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/ads/MediationSdk.h"
#include "engine/ads/SandboxOverlay.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/Infrastructure/Bootstrapper.h"
#include "game/UI/PausePanel.h"
#include "tests/soak/Autopilot.h"
#include "tests/soak/RandomPlay.h"
#include "tests/soak/SceneIds.h"
#include "tests/soak/ScreenRect.h"
#include "tests/soak/StoryRoute.h"

namespace Soak {

namespace {

namespace fs = std::filesystem;

// After the script player, before the input module takes the frame's events.
constexpr int kSoakOrder = -90;
// Closes an ad or a pause panel that random play opened.
constexpr int kSideFinger = 4;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// These sanitizers add shadow memory and their own bookkeeping, which swell the resident size, so
// Run() leaves memory out of the verdict.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A megabyte here is 1024 * 1024 bytes: 1572864 bytes read "1.5 MB".
std::string Megabytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

// Empty, so the errors a run excuses are those its options pass in `alsoExpected`.
std::vector<LogWatch::Expected> SoakRun::ExpectedErrors() {
    return {};
}

// Log texts to count, which must match what the game writes, letter for letter. The counts are
// shown in the report, but a beat that never came does not fail the run.
std::vector<std::string> SoakRun::Beats() {
    return {"[SceneManager] Scene activated: MainMenu", "[SceneManager] Scene activated: Game",
            "[Checkpoint] Активируется: checkpoint1", "[Checkpoint] Активируется: checkpoint6"};
}

// The xor gives this generator another seed than the plain one handed to the engine as --seed,
// while the same options still give the same choices.
SoakRun::SoakRun(Options options) : options_(std::move(options)), rng_(options_.seed ^ 0x5eed50a4c0ffeeULL) {}

SoakRun::~SoakRun() = default;

SoakRun::Exit SoakRun::NextExit() {
    // Each of the three ways out once in every three rounds: first Restart, the pause button and
    // Main menu, so a short run takes the first two; then in an order the seed picks.
    if (exits_.empty()) {
        // Taken from the back, so the list reads in reverse: Restart, then the pause button, then
        // Main menu. StartRound() has already raised gameStarts, so the first fill sees 1 and
        // keeps this order; the next, at the fourth start, is shuffled.
        exits_ = {Exit::MainMenu, Exit::PauseButton, Exit::Restart};
        if (report_.gameStarts > 1) std::shuffle(exits_.begin(), exits_.end(), rng_);
    }
    Exit e = exits_.back();
    exits_.pop_back();
    return e;
}

// Called before the pilot gets its next route, while the reason is still that of the route that
// failed. The count goes on past the ten reasons kept.
void SoakRun::NoteStuck() {
    ++report_.stuck;
    if (report_.stuckReasons.size() < 10) report_.stuckReasons.push_back(pilot_->stuckReason());
}

// Runs once for each new player object. `pending_` has to be read before it is cleared, and
// gameStarts raised before NextExit(), which looks at it.
void SoakRun::StartRound(Engine::World& world) {
    roundStart_ = world.time();
    ++report_.gameStarts;
    if (pending_ == Pending::NewGame) ++report_.newGames;
    if (pending_ == Pending::Restart) ++report_.restarts;
    pending_ = Pending::None;
    exit_ = NextExit();
    // Anywhere from the intro to the hide (the final screen comes some 133 s in), a scripted
    // scene included.
    abortAt_ = std::uniform_real_distribution<double>(3.0, 125.0)(rng_);
    pilot_->Run(StoryRoute::Story());
    phase_ = Phase::Story;
}

// Sets `pending_` along with the route, so that OnFrame() or StartRound() can credit the arrival
// to the exit that led there.
void SoakRun::Leave(Exit exit, const std::string& label) {
    pending_ = exit == Exit::PauseButton ? Pending::PauseButton
               : exit == Exit::Restart   ? Pending::Restart
                                         : Pending::MainMenu;
    pilot_->Run(StoryRoute::Leave(label, exit, gamePlayer_));
    phase_ = Phase::Leaving;
}

// Puts the finger down now; OnFrame() lifts it. From 2, the next frame counts down to 1 and the
// one after to 0, which sends the Up at the same spot. Callers first check that `sideFrames_` is
// not above 0, so a finger still down is not pressed again.
void SoakRun::TapSide(Engine::Vec2 at) {
    sidePos_ = at;
    Engine::Input::InjectPointer(kSideFinger, Engine::PointerPhase::Down, sidePos_);
    sideFrames_ = 2;
}

void SoakRun::ResumeAfterAWhile(Engine::World& world) {
    const double now = world.unscaledTime();
    if (resumeAt_ < 0.0) {
        resumeAt_ = now + std::uniform_real_distribution<double>(0.3, 3.0)(rng_);
        return;
    }
    if (now < resumeAt_ || sideFrames_ > 0) return;
    for (const char* id : {"pause/settings/back", "pause/resume"}) {
        if (auto r = ScreenRect::OfTappable(world, id)) {
            TapSide(r->Center());
            if (std::string(id) == "pause/resume") ++report_.pausesResumed;
            break;
        }
    }
    resumeAt_ = now + 1.0;  // again if that one missed, or after the settings closed
}

void SoakRun::WatchAds(Engine::World& world, bool panelPaused) {
    // The pause panel stops the World too; only another pause is an ad's.
    const bool paused = world.paused() && !panelPaused;
    // Counts the change from running to paused, not the paused frames, so an ad that stays up for
    // many frames counts once.
    if (paused && !wasPaused_) {
        ++report_.adsShown;
        // A player reads the ad a moment and closes it; headless, the SDK closes it first.
        closeAt_ = world.unscaledTime() + std::uniform_real_distribution<double>(0.2, 2.0)(rng_);
    }
    wasPaused_ = paused;
    static const std::string kClosePath =
        std::string("/") + Engine::Ads::SandboxOverlay::kRootName + "/CloseButton";
    // Nothing to tap without an ad, while the side finger is still down, or before the reading
    // time is over.
    if (!paused || sideFrames_ > 0 || world.unscaledTime() < closeAt_) return;
    Engine::SceneObject* close = world.FindByIdOrPath(kClosePath);
    if (!close || !close->activeInHierarchy()) return;
    if (auto r = ScreenRect::Of(*close)) {
        TapSide(r->Center());
        ++report_.adCloseTaps;
        closeAt_ = world.unscaledTime() + 2.0;  // again if that one missed
    }
}

void SoakRun::OnFrame(Engine::World& world) {
    if (sideFrames_ > 0 && --sideFrames_ == 0) {
        sideFrames_ = -1;
        Engine::Input::InjectPointer(kSideFinger, Engine::PointerPhase::Up, sidePos_);
    }
    Engine::SceneObject* pauseObject = SceneIds::Find(world, "pause/panel");
    auto* pause = pauseObject ? pauseObject->GetComponent<Brevmoor::UI::PausePanel>() : nullptr;
    const bool panelPaused = pause && pause->IsPaused() && world.paused();
    WatchAds(world, panelPaused);
    noise_->Update();
    if (panelPaused && phase_ != Phase::Leaving) {
        // Leaving, the autopilot's own buttons see to the panel.
        ResumeAfterAWhile(world);
        return;
    }
    resumeAt_ = -1.0;
    if (world.paused() && !panelPaused) return;  // an ad
    const double now = world.time();
    const std::string& scene = world.activeScene().name();
    if (scene == "MainMenu") {
        Engine::SceneObject* play = SceneIds::Find(world, "newGameButton");
        if (play && menuMarker_.get() != play) {
            menuMarker_ = play;
            if (pending_ == Pending::PauseButton) ++report_.pauseReturns;
            if (pending_ == Pending::MainMenu) ++report_.finalMenuReturns;
            pending_ = Pending::None;
            pilot_->Stop();
            phase_ = Phase::MenuDwell;
            // Now and then a player stays on the title a while (random play reaches its settings).
            dwellUntil_ = now + (std::bernoulli_distribution(0.25)(rng_)
                                     ? std::uniform_real_distribution<double>(6.0, 20.0)(rng_)
                                     : std::uniform_real_distribution<double>(0.5, 4.0)(rng_));
        }
    } else if (scene == "Game") {
        Engine::SceneObject* player = SceneIds::Find(world, "player");
        if (player && gamePlayer_.get() != player) {
            gamePlayer_ = player;
            StartRound(world);
        }
    }

    switch (phase_) {
        case Phase::Waiting:
            break;
        case Phase::MenuDwell:
            if (now >= dwellUntil_) {
                pending_ = Pending::NewGame;
                pilot_->Run(StoryRoute::NewGame());
                phase_ = Phase::Starting;
            }
            break;
        case Phase::Starting:
            if (pilot_->status() == Autopilot::Status::Stuck) {
                NoteStuck();
                pilot_->Run(StoryRoute::NewGame());
            }
            break;
        case Phase::Story:
            if (pilot_->status() == Autopilot::Status::Done) {
                ++report_.storiesFinished;
                Exit out = exit_;
                if (out == Exit::PauseButton)  // the ending came first
                    out = std::bernoulli_distribution(0.5)(rng_) ? Exit::Restart : Exit::MainMenu;
                Leave(out, out == Exit::Restart ? "Restart" : "Main menu");
            } else if (pilot_->status() == Autopilot::Status::Stuck) {
                NoteStuck();
                Leave(Exit::PauseButton, "pause button, after getting stuck");
            } else if (exit_ == Exit::PauseButton && now - roundStart_ >= abortAt_) {
                Leave(Exit::PauseButton, "pause button");
            }
            break;
        case Phase::Leaving:
            if (pending_ == Pending::PauseButton && StoryRoute::Shown("finalScreen")(world)) {
                // The ending came before the pause button did: its screen covers the button.
                ++report_.storiesFinished;
                Leave(Exit::MainMenu, "Main menu, the final screen came first");
            } else if (pilot_->status() == Autopilot::Status::Stuck) {
                NoteStuck();
                Leave(Exit::PauseButton, "pause button, after a way out failed");
            }
            break;
    }
    pilot_->Update();
}

SoakRun::Report SoakRun::Run() {
    report_ = Report{};
    report_.window = options_.window;
    report_.seed = options_.seed;
    report_.warmupSeconds = options_.warmupSeconds;
    report_.maxGrowth = options_.maxGrowth;
    report_.memoryMeaningful = !kSanitized && options_.judgeMemory;
    phase_ = Phase::Waiting;
    pending_ = Pending::None;
    exits_.clear();
    menuMarker_.Reset();
    gamePlayer_.Reset();
    wasPaused_ = false;
    closeAt_ = -1.0;
    resumeAt_ = -1.0;
    sideFrames_ = -1;

    std::error_code ec;
    fs::create_directories(options_.workDir, ec);
    const std::string log = (fs::path(options_.workDir) / "log.txt").string();
    const std::string prefs = (fs::path(options_.workDir) / "prefs.json").string();
    fs::remove(log, ec);
    fs::remove(prefs, ec);
    if (!options_.preferences.empty()) std::ofstream(prefs) << options_.preferences;
    report_.logFile = log;

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", options_.seconds);
    std::vector<std::string> args = {"--assets",  options_.assets,
                                     "--prefs",   prefs,
                                     "--log",     log,
                                     "--seed",    std::to_string(options_.seed),
                                     "--seconds", seconds,
                                     "--lang",    options_.lang};
    if (!options_.window) args.push_back("--headless");
    Engine::CommandLine options = Engine::CommandLine::Parse(args);
    if (!options.ok()) {
        report_.unexpectedErrors["soak: " + options.error] = 1;
        ++report_.unexpectedErrorCount;
        return report_;
    }
    // Each run starts as a new process would: nothing held from a previous run, not yet booted.
    Engine::Input::Reset();
    Infrastructure::Bootstrapper::ResetProcessStateForTests();
    Engine::CommandLine::SetCurrent(options);
    Engine::Log::SetEchoToStderr(false);
    if (!Engine::ApplyCommonOptions(options)) return report_;
    Engine::Registry::Build();

    std::vector<LogWatch::Expected> expected = ExpectedErrors();
    expected.insert(expected.end(), options_.alsoExpected.begin(), options_.alsoExpected.end());
    LogWatch watch(log, expected, Beats());
    MemorySampler memory(options_.sampleEverySeconds);
    const auto wallStart = std::chrono::steady_clock::now();
    size_t peak = 0;
    {
        std::unique_ptr<Engine::Frontend> frontend;
        if (options_.window) frontend = std::make_unique<Engine::App>(Engine::AppOptions::From(options));
        Engine::Runner runner(options, std::move(frontend));
        report_.started = runner.Start();
        // The boot scene is loaded and its ad service has not asked for the SDK yet.
        if (report_.started && options_.sdk) Engine::Ads::Install(options_.sdk);
        if (report_.started) {
            Engine::World& world = runner.world();
            Autopilot pilot(world);
            RandomPlay noise(world, options_.seed * 0x9E3779B97F4A7C15ULL + 1);
            pilot_ = &pilot;
            noise_ = &noise;
            auto hook = world.AddStageHook(
                Engine::FrameStage::Input, [this, &world] { OnFrame(world); }, kSoakOrder, true);
            memory.Poll(runner.runTime());
            const auto pace = std::chrono::duration<double>(options_.minFrameWallSeconds);
            auto nextFrame = std::chrono::steady_clock::now();
            while (runner.StepFrame()) {
                if (options_.minFrameWallSeconds > 0.0) {
                    nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(pace);
                    std::this_thread::sleep_until(nextFrame);
                }
                memory.Poll(runner.runTime());
                if (runner.framesRun() % 120 == 0) watch.Poll();
            }
            world.RemoveStageHook(hook);
            peak = MemorySampler::PeakResidentBytes();
            report_.retries = pilot.retries();
            if (const RouteStep* step = pilot.step()) report_.lastStep = step->label;
            for (int k = 0; k < static_cast<int>(RandomPlay::Kind::kCount); ++k) {
                auto kind = static_cast<RandomPlay::Kind>(k);
                report_.randomPlay[RandomPlay::Name(kind)] = noise.count(kind);
            }
            pilot_ = nullptr;
            noise_ = nullptr;
        }
        report_.runTime = runner.runTime();
        report_.frames = runner.framesRun();
    }
    report_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    Engine::Log::SetFile("");
    Engine::Ads::SetPauseListener(nullptr);
    Engine::Ads::Install(nullptr);
    Engine::Input::Reset();

    watch.Poll();
    report_.memory = memory.samples();
    report_.afterWarmup = memory.After(options_.warmupSeconds);
    report_.heapAfterWarmup = memory.HeapAfter(options_.warmupSeconds);
    report_.residentTrend = memory.TrendAfter(options_.warmupSeconds);
    report_.heapTrend = memory.HeapTrendAfter(options_.warmupSeconds);
    report_.peakResident = peak;
    report_.unexpectedErrorCount += watch.unexpectedErrorCount();
    for (auto& [message, n] : watch.unexpectedErrors())
        report_.unexpectedErrors[message] += n;
    report_.expectedErrors = watch.expectedErrors();
    report_.warnings = watch.warnings();
    for (const std::string& beat : Beats())
        report_.beats[beat] = watch.Count(beat);
    return report_;
}

// --- Report ---

bool SoakRun::Report::MemoryFlat() const {
    return !memoryMeaningful || !residentTrend || residentTrend->growth() <= maxGrowth;
}

// An empty list means the run passed. A run that did not start is not also blamed for a missing
// story.
std::vector<std::string> SoakRun::Report::Failures() const {
    std::vector<std::string> out;
    if (!started) out.push_back("the run did not start");
    if (started && gameStarts == 0) out.push_back("the story never started");
    if (stuck) out.push_back("the autopilot got stuck " + std::to_string(stuck) + " time(s)");
    if (unexpectedErrorCount)
        out.push_back(std::to_string(unexpectedErrorCount) + " unexpected error line(s)");
    // A run shorter than its warm-up ends up here when memory is judged, for example 60 s of play
    // with a warm-up of 180 s.
    if (memoryMeaningful && !afterWarmup) out.push_back("no memory sample after the warm-up");
    if (!MemoryFlat()) out.push_back("resident memory grew by more than the limit after the warm-up");
    return out;
}

std::string SoakRun::Report::Text() const {
    std::ostringstream out;
    out << "Soak, seed " << seed << ", " << (window ? "window" : "headless") << ": " << Seconds(runTime)
        << " of run time, " << frames << " frames, " << Seconds(wallSeconds) << " wall\n";
    out << "Rounds: " << gameStarts << " Game starts (" << newGames << " by New Game, " << restarts
        << " by Restart), " << storiesFinished
        << " stories to the final screen; returns to the menu: " << finalMenuReturns << " by Main menu, "
        << pauseReturns << " by the pause button\n";
    out << "Ads: " << adsShown << " shown, " << adCloseTaps << " closed by a tap\n";
    out << "Autopilot: " << stuck << " stuck, " << retries << " retries; " << pausesResumed
        << " pause panels random play opened closed again\n";
    for (const std::string& r : stuckReasons)
        out << "  stuck: " << r << "\n";
    if (!lastStep.empty()) out << "  at the end: " << lastStep << "\n";
    out << "Random play:";
    for (auto& [kind, n] : randomPlay)
        out << " " << n << " " << kind << ",";
    out << "\nBeats:";
    for (auto& [beat, n] : beats)
        out << " " << n << " x \"" << beat << "\";";
    out << "\nMemory (resident):";
    if (!memoryMeaningful) out << " not judged (a sanitizer build, or not asked for);";
    if (afterWarmup) {
        char growth[32];
        std::snprintf(growth, sizeof growth, "%+.2f %%", afterWarmup->growth() * 100.0);
        out << " after " << Seconds(warmupSeconds) << " of warm-up min " << Megabytes(afterWarmup->min)
            << ", max " << Megabytes(afterWarmup->max) << " (" << growth << " over " << afterWarmup->count
            << " samples);";
    }
    out << " peak (VmHWM) " << Megabytes(peakResident) << "\n";
    auto trend = [&](const char* what, const MemorySampler::Trend& t) {
        char growth[32];
        std::snprintf(growth, sizeof growth, "%+.2f %%", t.growth() * 100.0);
        out << what << " after the warm-up, earlier half " << Megabytes(t.earlier.min) << " to "
            << Megabytes(t.earlier.max) << ", later half " << Megabytes(t.later.min) << " to "
            << Megabytes(t.later.max) << " (" << growth << ")\n";
    };
    if (residentTrend) trend("Resident", *residentTrend);
    if (heapAfterWarmup) {
        char growth[32];
        std::snprintf(growth, sizeof growth, "%+.2f %%", heapAfterWarmup->growth() * 100.0);
        out << "Heap in use after the warm-up: min " << Megabytes(heapAfterWarmup->min) << ", max "
            << Megabytes(heapAfterWarmup->max) << " (" << growth << ")\n";
    }
    if (heapTrend) trend("Heap in use", *heapTrend);
    out << "Samples (run time: resident MB / heap MB):";
    for (size_t i = 0; i < memory.size(); ++i) {
        char s[64];
        std::snprintf(s, sizeof s, "%s %.0f: %.1f/%.1f", i ? "," : "", memory[i].runTime,
                      static_cast<double>(memory[i].residentBytes) / (1024.0 * 1024.0),
                      static_cast<double>(memory[i].heapInUseBytes) / (1024.0 * 1024.0));
        out << s;
    }
    out << "\nErrors: " << unexpectedErrorCount << " unexpected";
    for (auto& [message, n] : unexpectedErrors)
        out << "\n  " << n << " x " << message;
    for (auto& [prefix, n] : expectedErrors)
        out << "\n  expected, " << n << " x " << prefix;
    out << "\nWarnings:";
    for (auto& [tag, n] : warnings)
        out << " " << n << " x " << tag << ";";
    out << "\nLog: " << logFile << "\n";
    std::vector<std::string> failures = Failures();
    out << (failures.empty() ? "PASSED" : "FAILED");
    for (const std::string& f : failures)
        out << "\n  " << f;
    out << "\n";
    return out.str();
}

}  // namespace Soak
