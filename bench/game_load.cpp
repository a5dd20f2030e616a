// The Game scene loaded in the background from the main menu, as New Game does: the longest
// main-thread frame while LoadSceneAsync("Game") runs, the game's own components and the menu's
// frames included; and the same scene parsed, built and activated in one go. Headless (no GL),
// with the build's asset folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "engine/Register.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/Register.h"

namespace {

using namespace Engine;

void BM_GameBackgroundLoadFrames(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Audio::UseSilentBackend();
    Screen::SetSize(1280, 720);
    AssetFolder::SetRoot(BREVMOOR_ASSETS_DIR);
    LogCapture log;
    double worst = 0;
    long frames = 0;
    for (auto _ : state) {
        World world;
        SceneManager manager(world);
        // The boot scene holds the game's singletons (the language manager); it hands over to the
        // menu once an ad SDK answers, which this program has none of, so the menu is loaded here.
        if (!manager.LoadSceneList() || !manager.LoadNow(0) || !manager.LoadNow("MainMenu"))
            return state.SkipWithError("the boot scene or the menu did not load");
        for (int i = 0; i < 30; ++i)
            world.Step(1.f / 60);
        double loading = 0;  // main-thread time of the load's frames
        AsyncLoad load = SceneManager::LoadSceneAsync("Game");
        load.WaitUntilParsed();  // the worker's share; frames meanwhile only wait for it
        // Every frame from the call, the worker's parse included: a frame that waited for it
        // would show here.
        while (!load.isDone() && !load.failed()) {
            auto t0 = std::chrono::steady_clock::now();
            world.Step(1.f / 60);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            loading += ms;
            ++frames;
        }
        if (load.failed()) return state.SkipWithError(load.error().c_str());
        // The first frames of the new scene run its start-up hooks: a hitch there shows too.
        for (int i = 0; i < 3; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            world.Step(1.f / 60);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
        }
        state.SetIterationTime(loading / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["errors"] = static_cast<double>(log.Messages(LogLevel::Error).size());
}
BENCHMARK(BM_GameBackgroundLoadFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// scenes/Game.json read from its text into a World that holds the menu's persistent objects, as
// `LoadNow` does: the reading, the build of its objects and the activation (every onCreated and
// onEnabled). The file is read before timing; tearing the World down is not timed.
void BM_GameSceneParseBuildActivate(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Audio::UseSilentBackend();
    Screen::SetSize(1280, 720);
    AssetFolder::SetRoot(BREVMOOR_ASSETS_DIR);
    auto text = AssetFolder::ReadText("scenes/Game.json", FileLimits::kScene);
    if (!text) return state.SkipWithError("no scenes/Game.json in the build's asset folder");
    LogCapture log;
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        auto manager = std::make_unique<SceneManager>(*world);
        if (!manager->LoadSceneList() || !manager->LoadNow(0) || !manager->LoadNow("MainMenu"))
            return state.SkipWithError("the boot scene or the menu did not load");
        state.ResumeTiming();
        auto result = BuildSceneFromText(*world, *text, "scenes/Game.json", "Game", 2);
        if (!result.ok()) return state.SkipWithError(result.errors[0].ToString().c_str());
        world->SetActiveScene(*result.scene);
        world->ActivateScene(*result.scene);
        state.PauseTiming();
        objects = result.scene->roots().size();
        manager.reset();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["roots"] = static_cast<double>(objects);
    state.counters["errors"] = static_cast<double>(log.Messages(LogLevel::Error).size());
}
BENCHMARK(BM_GameSceneParseBuildActivate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Register();
    Brevmoor::Register();
    return Bench::Run(argc, argv);
}
