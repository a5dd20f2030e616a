// A frame of the main menu, headless: the real MainMenu scene of the build's asset folder with the
// game's components (language, selector, loading screen), stepped as `brevmoor --headless` steps
// it. The layout pass alone is measured too: it was most of such a frame.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "engine/Register.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/BackgroundWorker.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/Register.h"

using namespace Engine;

namespace {

struct Menu {
    World world;
    SceneManager scenes{world};
    bool ok = false;

    Menu() {
        Log::SetEchoToStderr(false);
        AssetFolder::SetRoot(BREVMOOR_ASSETS_DIR);
        Screen::SetSize(1280, 720);
        scenes.SetReproducible(true);
        ok = scenes.LoadSceneList() && scenes.LoadNow("MainMenu");
        // Language files arrive from the worker; then the menu is at rest.
        for (int i = 0; i < 30; ++i) {
            BackgroundWorker::WaitUntilIdle();
            world.Step(1.f / 60);
        }
        ok = ok && EventSystem::For(world);
    }
};

void BM_MenuFrame(benchmark::State& state) {
    Menu menu;
    if (!menu.ok) return state.SkipWithError("MainMenu does not load from " BREVMOOR_ASSETS_DIR);
    for (auto _ : state)
        menu.world.Step(1.f / 60);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuLayoutPass(benchmark::State& state) {
    Menu menu;
    if (!menu.ok) return state.SkipWithError("MainMenu does not load from " BREVMOOR_ASSETS_DIR);
    EventSystem& events = *EventSystem::For(menu.world);
    const long long placed = events.layout().placements(), rebuilt = events.layout().rebuilds();
    for (auto _ : state)
        events.UpdateLayout();
    state.counters["placements"] = double(events.layout().placements() - placed) / double(state.iterations());
    state.counters["rebuilds"] = double(events.layout().rebuilds() - rebuilt) / double(state.iterations());
}
BENCHMARK(BM_MenuLayoutPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Register();
    Brevmoor::Register();
    return Bench::Run(argc, argv);
}
