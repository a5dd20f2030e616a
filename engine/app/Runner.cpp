#include "engine/app/Runner.h"

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/Frontend.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/BackgroundWorker.h"
#include "engine/files/Preferences.h"
#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneManager.h"

namespace Engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

bool ApplyCommonOptions(const CommandLine& o) {
    std::string why;
    if (!o.log.empty() && !Log::SetFile(o.log, &why)) {
        std::fprintf(stderr, "brevmoor: cannot open the log file %s: %s\n", o.log.c_str(), why.c_str());
        return false;
    }
    if (!o.assets.empty()) AssetFolder::SetRoot(o.assets);
    if (!o.prefs.empty()) Preferences::SetFile(o.prefs);
    if (o.seed) Random::Seed(*o.seed);
    Audio::SetMuted(o.mute);
    Screen::SetSafeAreaInsets({o.safeLeft, o.safeTop, o.safeRight, o.safeBottom});
    return true;
}

Runner::Runner(CommandLine options, std::unique_ptr<Frontend> frontend)
    : options_(std::move(options)), frontend_(std::move(frontend)) {
    options_.headless = !frontend_;
}

Runner::~Runner() {
    script_.reset();
    frontend_.reset();  // the window's renderer and input go while the World is still whole
    scenes_.reset();
    world_.reset();
}

bool Runner::Start() {
    if (headless()) {
        Audio::UseSilentBackend();                         // no device, the same timing as a real one
        Screen::SetSize(options_.width, options_.height);  // what the UI lays out for (--window)
    }
    world_ = std::make_unique<World>();
    scenes_ = std::make_unique<SceneManager>(*world_);
    // The mouse is a finger with --touch in both modes, so a headless run plays as a phone does.
    Input::SetTouchMode(options_.touch);
    const bool reproducible = headless() || frontend_->reproducible();
    if (reproducible || !kHasThreads) {
        // Frames take no wall time here: file reads and scene parses finish within the frame
        // that waits for them, so every run takes the same frames. Without threads this is
        // where the file work runs, in every mode.
        world_->AddStageHook(
            FrameStage::BeforeMainQueue, [] { BackgroundWorker::WaitUntilIdle(); },
            StageOrder::kWaitForFileWork, true);
    }
    if (reproducible) scenes_->SetReproducible(true);
    if (!scenes_->LoadSceneList()) return false;
    if (!options_.inputFile.empty()) {
        // Read before any window opens: a bad script ends the run with its own errors only.
        InputScript script = InputScript::Load(options_.inputFile);
        if (!script.ok()) {
            for (auto& e : script.errors)
                Log::Error(fmt::format("[Input] {}", e));
            return false;
        }
        script_ = std::make_unique<InputScriptPlayer>(*world_, std::move(script));
    }
    LaunchOptions launch;
    launch.headless = options_.headless;
    launch.seed = options_.seed;
    launch.lang = options_.lang;
    launch.ads = options_.ads;
    for (auto& hook : StartupHooks())
        hook(*world_, launch);
    if (frontend_) {
        std::string error;
        if (!frontend_->Open(*world_, error)) {
            Log::Error(fmt::format("[App] {}", error.empty() ? "the window did not open" : error));
            return false;
        }
    }
    if (scenes_->sceneList().empty()) {
        Log::Error("[SceneManager] The scene list is empty");
        return false;
    }
    if (!options_.untilScene.empty() && scenes_->BuildIndexOf(options_.untilScene) < 0) {
        Log::Error(
            fmt::format("[Runner] --until-scene: no scene named {} in the scene list", options_.untilScene));
        return false;
    }
    return options_.scene.empty() ? scenes_->LoadNow(0) : scenes_->LoadNow(options_.scene);
}

double Runner::runTime() const {
    return world_ ? world_->unscaledTime() : 0.0;
}

bool Runner::Finished() const {
    if (closed_ || untilSceneShown_ || (world_ && world_->quitRequested())) return true;
    if (options_.frames && frames_ >= *options_.frames) return true;
    return options_.seconds && runTime() + kTimeEpsilon >= *options_.seconds;
}

bool Runner::StepFrame() {
    if (!world_ || Finished()) return false;
    float frameTime = kFrameTime;
    if (frontend_) {
        FrameStart frame = frontend_->BeginFrame();
        if (frame.closed) {
            closed_ = true;
            return false;
        }
        if (!frame.step) return true;  // in the background: neither stepped nor counted
        frameTime = frame.frameTime;
    }
    world_->Step(frameTime);
    if (frontend_) frontend_->EndFrame();
    ++frames_;
    // The frame that activated a scene also drew it (rendering follows scene loading in a frame).
    if (!options_.untilScene.empty() && world_->activeScene().name() == options_.untilScene) {
        untilSceneShown_ = true;
        Log::Info(fmt::format("[Runner] Scene shown: {} (frame {})", options_.untilScene, frames_));
    }
    return !Finished();
}

int Runner::Run() {
    if (!Start()) return 1;
    while (StepFrame()) {
    }
    return 0;
}

}  // namespace Engine
