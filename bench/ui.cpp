// UI hit test among 200 elements: ten panels of twenty image buttons on an overlay canvas.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "engine/Register.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

using namespace Engine;

namespace {

struct UiScene {
    World world;
    EventSystem* events = nullptr;
    std::vector<Vec2> points;

    UiScene() {
        Screen::SetSize(1920, 1080);
        SceneObject& root = world.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        for (int p = 0; p < 10; ++p) {
            SceneObject& panel = world.CreateObject("Panel", &root.transform());
            auto* pr = panel.AddComponent<UiRect>();
            pr->SetAnchors({0.f, 0.f}, {0.f, 0.f});
            pr->SetPivot({0.f, 0.f});
            pr->SetAnchoredPosition({static_cast<float>(p % 5) * 384.f, static_cast<float>(p / 5) * 540.f});
            pr->SetSizeDelta({384.f, 540.f});
            for (int b = 0; b < 20; ++b) {
                SceneObject& button = world.CreateObject("Button", &panel.transform());
                auto* r = button.AddComponent<UiRect>();
                r->SetAnchors({0.f, 0.f}, {0.f, 0.f});
                r->SetPivot({0.f, 0.f});
                r->SetAnchoredPosition(
                    {static_cast<float>(b % 4) * 96.f + 4.f, static_cast<float>(b / 4) * 108.f + 4.f});
                r->SetSizeDelta({88.f, 100.f});
                button.AddComponent<Image>();
                button.AddComponent<Button>();
            }
        }
        world.Step(1.f / 60.f);
        events = EventSystem::For(world);
        events->RebuildHitList();
        // Hits spread over the list (first, middle, last) and misses in the gaps.
        for (int i = 0; i < 64; ++i)
            points.push_back({static_cast<float>((i * 397) % 1920), static_cast<float>((i * 211) % 1080)});
    }
};

void BM_UiHitTest(benchmark::State& state) {
    UiScene scene;
    // A different count would make the timings incomparable; after SkipWithError the loop below
    // runs no iterations.
    if (scene.events->hitListSize() != 200) state.SkipWithError("expected 200 hit-testable elements");
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index over the 64 points (64 gives 0 again), so it must change
        // together with their number.
        UiHit hit = scene.events->RaycastCached(scene.points[i++ & 63]);
        hits += hit.rect != nullptr;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiHitTest);

// The same with the layout pass and the rebuilt list a press does first.
void BM_UiHitTestWithLayout(benchmark::State& state) {
    UiScene scene;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.events->Raycast(scene.points[i++ & 63]));
}
BENCHMARK(BM_UiHitTestWithLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::RegisterInput();
    Engine::RegisterUi();
    return Bench::Run(argc, argv);
}
