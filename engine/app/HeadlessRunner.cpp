/*
 * Runs a World from start-up options to a limit or a quit request. Start builds the World and its
 * scene manager, loads the input script, calls the registered hooks and loads the first scene. Run
 * then steps fixed-length frames until StepFrame says stop. The script player and scene manager
 * are built on the World, so it must outlive them.
 */
#include "engine/app/HeadlessRunner.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/BackgroundWorker.h"
#include "engine/io/InputScriptPlayer.h"
#include "engine/io/Preferences.h"
#include "engine/io/SceneManager.h"

namespace Engine {

namespace {
std::vector<HeadlessRunner::StartupHook>& Hooks() {
    // Created on first use, so a hook can be registered from another file's static initialiser,
    // whatever order those run in.
    static auto* hooks = new std::vector<HeadlessRunner::StartupHook>;
    return *hooks;
}
// Summed frame times can land a hair under the limit; without this margin the run would take an
// extra frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

bool ApplyCommonOptions(const CommandLine& o) {
    // An empty option leaves its setting alone, but mute is applied either way. The log file is
    // the one setting here that can fail the call.
    if (!o.log.empty() && !Log::SetFile(o.log)) {
        std::fprintf(stderr, "brevmoor: cannot open the log file %s\n", o.log.c_str());
        return false;
    }
    if (!o.assets.empty()) AssetFolder::SetRoot(o.assets);
    if (!o.prefs.empty()) Preferences::SetFile(o.prefs);
    if (o.seed) Random::Seed(*o.seed);
    Audio::SetMuted(o.mute);
    return true;
}

void HeadlessRunner::AddStartupHook(StartupHook hook) {
    Hooks().push_back(std::move(hook));
}

HeadlessRunner::HeadlessRunner(CommandLine options) : options_(std::move(options)) {}

HeadlessRunner::~HeadlessRunner() {
    script_.reset();
    scenes_.reset();
    world_.reset();
}

bool HeadlessRunner::Start() {
    // The window mode starts through here too; only a headless run is silent and reproducible.
    if (options_.headless) {
        Audio::UseSilentBackend();                         // no device, the same timing as a real one
        Screen::SetSize(options_.width, options_.height);  // what the UI lays out for (--window)
    }
    world_ = std::make_unique<World>();
    scenes_ = std::make_unique<SceneManager>(*world_);
    if (options_.headless) {
        // Frames take no wall time here: file reads and scene parses finish within the frame
        // that waits for them, so every run takes the same frames.
        world_->AddStageHook(
            FrameStage::BeforeMainQueue, [] { BackgroundWorker::WaitUntilIdle(); },
            StageOrder::kWaitForFileWork, true);
        scenes_->SetReproducible(true);
    }
    if (!scenes_->LoadSceneList()) return false;
    if (!options_.inputFile.empty()) {
        InputScript script = InputScript::Load(options_.inputFile);
        if (!script.ok()) {
            for (auto& e : script.errors)
                Log::Error("[Input] " + e);
            return false;
        }
        script_ = std::make_unique<InputScriptPlayer>(*world_, std::move(script));
    }
    // Hooks run before the first scene loads, so what they set up in the World is there for it.
    for (auto& hook : Hooks())
        hook(*world_, options_);
    if (scenes_->sceneList().empty()) {
        Log::Error("[SceneManager] The scene list is empty");
        return false;
    }
    return options_.scene.empty() ? scenes_->LoadNow(0) : scenes_->LoadNow(options_.scene);
}

bool HeadlessRunner::StepFrame() {
    world_->Step(kFrameTime);
    ++frames_;
    if (world_->quitRequested()) return false;
    // Limits are tested after the step, so the frame that reaches one has been run in full.
    if (options_.frames && frames_ >= *options_.frames) return false;
    if (options_.seconds && world_->time() + kTimeEpsilon >= *options_.seconds) return false;
    return true;
}

int HeadlessRunner::Run() {
    if (!Start()) return 1;
    // StepFrame steps before it tests, so a limit of zero has to be caught here or one frame would
    // run. Start has still loaded the first scene, so a failure there returns 1 even with
    // `--frames 0`.
    if (options_.frames && *options_.frames == 0) return 0;
    if (options_.seconds && *options_.seconds <= 0) return 0;
    while (StepFrame()) {
    }
    return 0;
}

}  // namespace Engine
