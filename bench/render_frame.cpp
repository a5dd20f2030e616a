// Render figures for the demo room: start-up to the first presented frame, a windowed frame at
// 1280x720, peak memory, and a headless frame of the same scene. Window frames need a display
// (xvfb-run -a) or fall back to SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/SceneFile.h"
#include "engine/render/GlContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace Engine;

// This program links the render module and what it needs, not the audio module: the demo's
// sound objects are left out, everything drawn is kept.
bool LoadDemo(World& world) {
    auto text = AssetFolder::ReadText("scenes/Demo.json");
    if (!text) return false;
    Json doc = Json::parse(*text);
    Json kept = Json::array();
    for (const Json& o : doc["objects"]) {
        bool known = true;
        for (const Json& c : o.value("components", Json::array()))
            known = known && Registry::Find(c.value("type", "")) != nullptr;
        if (known) kept.push_back(o);
    }
    doc["objects"] = kept;
    SceneLoadResult r = BuildSceneFromText(world, doc.dump(), "scenes/Demo.json", "Demo", 0);
    if (!r.ok()) return false;
    world.ActivateScene(*r.scene);
    world.SetActiveScene(*r.scene);
    return true;
}

// The steps App::Init and the first App::Frame take: SDL, window and context, renderer, scene,
// one world step (which draws) and the swap.
struct WindowedDemo {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<World> world;
    std::unique_ptr<RenderSystem> render;

    bool Open(std::string& error) {
        const std::string font = AssetFolder::Resolve("fonts/DejaVuSans.ttf").value_or("");
        Renderer::PrepareFont(font);
        ChooseVideoDriver();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return (error = SDL_GetError(), false);
        GlContextOptions o;
        o.vsync = false;
        context = GlContext::Create(o, error);
        if (!context) return false;
        int w = 0, h = 0;
        context->DrawableSize(w, h);
        Screen::SetSize(w, h);
        renderer = Renderer::Create(false, error);
        if (!renderer) return false;
        renderer->SetFontPath(font);
        world = std::make_unique<World>();
        render = std::make_unique<RenderSystem>(*world, *renderer);
        if (!LoadDemo(*world)) return (error = "the demo scene did not load", false);
        return true;
    }
    void Frame() {
        world->Step(1.f / 60.f);
        context->Swap();
    }
    void Close() {
        render.reset();
        world.reset();
        renderer.reset();
        context.reset();
        SDL_Quit();
    }
};

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

void Setup() {
    static bool done = [] {
        AssetFolder::SetRoot(BREVMOOR_ASSETS_DIR);
        Log::SetEchoToStderr(false);
        return true;
    }();
    (void)done;
}

void BM_WindowedFrame1280x720(benchmark::State& state) {
    Setup();
    // Registered first, so the process peak is one run's window, renderer and demo scene.
    WindowedDemo demo;
    std::string error;
    if (!demo.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i)
        demo.Frame();  // glyph atlas, textures and programs warm
    for (auto _ : state) {
        demo.Frame();
        glFinish();
    }
    state.counters["draw_calls"] =
        static_cast<double>(demo.renderer->TakeDrawCalls()) / static_cast<double>(state.iterations() + 10);
    state.counters["peak_MB"] = PeakResidentMegabytes();
    demo.Close();
}
BENCHMARK(BM_WindowedFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstPresentedFrame(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WindowedDemo demo;
        std::string error;
        if (!demo.Open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        demo.Frame();
        glFinish();  // the frame is on screen, not only queued
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        demo.Close();
    }
}
BENCHMARK(BM_StartupToFirstPresentedFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameDemo(benchmark::State& state) {
    Setup();
    World world;
    if (!LoadDemo(world)) {
        state.SkipWithError("the demo scene did not load");
        return;
    }
    for (auto _ : state)
        world.Step(1.f / 60.f);
}
BENCHMARK(BM_HeadlessFrameDemo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
