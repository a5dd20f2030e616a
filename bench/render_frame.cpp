// Render figures for the demo room: start-up to the first presented frame, a windowed frame at
// 1280x720, peak memory (in a fresh process), and a headless frame of the same scene. Window
// frames need a display (xvfb-run -a) or fall back to SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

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

// Peak memory is measured in a process of its own each time: this one's high-water mark only grows
// (the GL driver's threads keep what they freed), so it would count every earlier repetition.
constexpr const char* kPeakMemoryChild = "--peak-memory-child";
constexpr int kPeakMemoryFrames = 120;

// The child: one window, renderer and demo scene, warm frames, then its peak on stdout.
int RunPeakMemoryChild() {
    Setup();
    WindowedDemo demo;
    std::string error;
    if (!demo.Open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < kPeakMemoryFrames; ++i) {
        demo.Frame();
        glFinish();
    }
    std::printf("%.1f\n", PeakResidentMegabytes());
    demo.Close();
    return 0;
}

// Runs this program again as the child (no shell: argv as given) and reads its figure.
bool PeakMegabytesInFreshProcess(double& megabytes, std::string& error) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return (error = "cannot find this program", false);
    self[n] = '\0';
    int out[2];
    if (pipe(out) != 0) return (error = "no pipe", false);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char* argv[] = {self, const_cast<char*>(kPeakMemoryChild), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t got; spawned == 0 && (got = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(got));
    close(out[0]);
    if (spawned != 0) return (error = "cannot start the measuring process", false);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return (error = "the measuring process failed", false);
    megabytes = std::strtod(text.c_str(), nullptr);
    return megabytes > 0;
}

void BM_WindowedFrame1280x720(benchmark::State& state) {
    Setup();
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
    demo.Close();
    double peak = 0;
    if (PeakMegabytesInFreshProcess(peak, error))
        state.counters["peak_MB"] = peak;
    else
        state.SetLabel("peak memory not measured: " + error);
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

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == kPeakMemoryChild) return RunPeakMemoryChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
