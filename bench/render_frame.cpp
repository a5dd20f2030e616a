// Render figures for the scene the player spends the game in: start-up to the first presented
// frame, a windowed frame at 1280x720 from a point inside the house with the flashlight on (at
// full render scale and at the default), peak memory (in a fresh process), and a headless frame
// of the same scene. Window frames need a display (xvfb-run -a) or fall back to SDL's offscreen
// driver.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Register.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderScale.h"
#include "engine/render/backend/GlContext.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/render/backend/Renderer.h"
#include "engine/scene/SceneFile.h"

namespace {

using namespace Engine;

// The scene the player spends the game in, and where it is seen from: the player moved there and
// turned, the flashlight and the house's lamps on or off. The dark hall by flashlight is the figure
// to meet; the gate, where the game starts, sees the front of the house and the garden's rain; the
// lit hall has every lamp of the house on, the most lights a pixel meets.
constexpr const char* kScene = "Game";
struct Viewpoint {
    const char* name;
    Vec3 position, euler;
    bool flashlight, lamps;
};
constexpr Viewpoint kViewpoints[] = {
    {"hall", {0.f, 0.95f, 1.6f}, {0.f, 0.f, 0.f}, true, false},
    {"gate", {0.f, 0.95f, -13.f}, {0.f, 0.f, 0.f}, false, false},
    {"lit hall", {0.f, 0.95f, 1.6f}, {0.f, 0.f, 0.f}, true, true},
};

// This program links the render module and what it needs, not the physics, audio or game modules:
// components of theirs are left out of the scene, everything drawn is kept.
bool LoadScene(World& world, const Viewpoint& view) {
    const std::string path = std::string("scenes/") + kScene + ".json";
    auto text = AssetFolder::ReadText(path, FileLimits::kScene);
    if (!text) return false;
    Json doc = Json::parse(*text);
    std::function<void(Json&)> keepKnown = [&](Json& object) {
        Json kept = Json::array();
        for (Json& c : object.value("components", Json::array()))
            if (Registry::Find(c.value("type", ""))) kept.push_back(c);
        object["components"] = kept;
        if (object.contains("children"))
            for (Json& child : object["children"])
                keepKnown(child);
    };
    for (Json& o : doc["objects"])
        keepKnown(o);
    SceneLoadResult r = BuildSceneFromText(world, doc.dump(), path, kScene, 0);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.errors[0].ToString().c_str());
        return false;
    }
    world.ActivateScene(*r.scene);
    world.SetActiveScene(*r.scene);
    SceneObject* player = world.FindByIdOrPath("player");
    SceneObject* flashlight = world.FindByIdOrPath("flashlight");
    SceneObject* lamps = world.FindByIdOrPath("houseLights");
    if (!player || !flashlight || !lamps) return false;
    lamps->SetActive(view.lamps);
    player->transform().SetPosition(view.position);
    player->transform().SetEulerAngles(view.euler);
    flashlight->SetActive(view.flashlight);
    return true;
}

// The steps App::Init and the first App::Frame take: SDL, window and context, renderer, scene,
// one world step (which draws) and the swap.
struct WindowedScene {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<World> world;
    std::unique_ptr<RenderSystem> render;

    bool Open(const Viewpoint& view, std::string& error) {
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
        if (!LoadScene(*world, view))
            return (error = std::string("the scene ") + kScene + " did not load", false);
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

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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

// The child: one window, renderer and scene at the given render scale and viewpoint, warm frames,
// then its peak on stdout.
int RunPeakMemoryChild(const char* scalePercent, const char* view) {
    Setup();
    RenderScale::Set(static_cast<float>(std::atof(scalePercent)) / 100.f);
    WindowedScene scene;
    std::string error;
    if (!scene.Open(kViewpoints[std::atoi(view) % std::size(kViewpoints)], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < kPeakMemoryFrames; ++i) {
        scene.Frame();
        glFinish();
    }
    std::printf("%.1f\n", PeakResidentMegabytes());
    scene.Close();
    return 0;
}

// Runs this program again as the child (no shell: argv as given) and reads its figure.
bool PeakMegabytesInFreshProcess(int scalePercent, int view, double& megabytes, std::string& error) {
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
    std::string scale = std::to_string(scalePercent), viewIndex = std::to_string(view);
    char* argv[] = {self, const_cast<char*>(kPeakMemoryChild), scale.data(), viewIndex.data(), nullptr};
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

// The arguments: the render scale in percent, the viewpoint.
void BM_WindowedFrame1280x720(benchmark::State& state) {
    Setup();
    RenderScale::Set(static_cast<float>(state.range(0)) / 100.f);
    const auto view = static_cast<size_t>(state.range(1));
    state.SetLabel(kViewpoints[view].name);
    WindowedScene scene;
    std::string error;
    if (!scene.Open(kViewpoints[view], error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i)
        scene.Frame();  // glyph atlas, textures and programs warm
    // BREVMOOR_BENCH_SHOTS=DIR: a picture of each view and scale, to look at what is measured.
    if (const char* shots = std::getenv("BREVMOOR_BENCH_SHOTS")) {
        std::string name = kViewpoints[view].name;
        std::replace(name.begin(), name.end(), ' ', '-');
        scene.render->RequestScreenshot(std::string(shots) + "/" + name + "-" +
                                        std::to_string(state.range(0)) + ".png");
        scene.Frame();
    }
    // Fragments that pass the depth test over the screen's pixels (the drawn size at a lower
    // scale): how often a pixel is shaded.
    SceneObject* player = scene.world->FindByIdOrPath("player");
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    player->transform().Rotate({0.f, 0.05f, 0.f});  // a picture drawn afresh, not the last one shown again
    scene.Frame();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    // turning:1: the player turns a little every frame, so no frame's picture is the last one's
    // (at rest, the render scale's picture is shown again without drawing the view).
    const bool turning = state.range(2) != 0;
    scene.renderer->TakeReusedViews();
    const double cpuBefore = ProcessCpuSeconds();
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (turning) player->transform().Rotate({0.f, 0.05f, 0.f});
        scene.Frame();
        glFinish();
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The quickest frame: what a quiet machine gives when others load this one.
    state.counters["best_ms"] = best;
    // The rasteriser's threads included: the work a frame takes, which a loaded machine spreads
    // over more wall time but does not change.
    state.counters["cpu_ms_all_threads"] =
        (ProcessCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations());
    state.counters["views_reused"] =
        static_cast<double>(scene.renderer->TakeReusedViews()) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] =
        static_cast<double>(scene.renderer->TakeDrawCalls()) / static_cast<double>(state.iterations() + 11);
    // The stretch to the window and the UI included.
    state.counters["fragments_per_pixel"] = samples / (1280.0 * 720.0);
    scene.Close();
    double peak = 0;
    if (PeakMegabytesInFreshProcess(static_cast<int>(state.range(0)), static_cast<int>(view), peak, error))
        state.counters["peak_MB"] = peak;
    else
        state.SetLabel("peak memory not measured: " + error);
}
constexpr int kDefaultScalePct = static_cast<int>(RenderScale::kDefault * 100.f + 0.5f);
BENCHMARK(BM_WindowedFrame1280x720)
    ->ArgNames({"scale_pct", "view", "turning"})
    ->Args({100, 0, 0})
    ->Args({kDefaultScalePct, 0, 0})
    ->Args({100, 0, 1})
    ->Args({kDefaultScalePct, 0, 1})
    ->Args({100, 1, 1})
    ->Args({kDefaultScalePct, 1, 1})
    ->Args({100, 2, 1})
    ->Args({kDefaultScalePct, 2, 1})
    ->Unit(benchmark::kMillisecond);

void BM_StartupToFirstPresentedFrame(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WindowedScene scene;
        std::string error;
        if (!scene.Open(kViewpoints[0], error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        scene.Frame();
        glFinish();  // the frame is on screen, not only queued
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        scene.Close();
    }
}
BENCHMARK(BM_StartupToFirstPresentedFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame(benchmark::State& state) {
    Setup();
    World world;
    if (!LoadScene(world, kViewpoints[0])) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state)
        world.Step(1.f / 60.f);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Register();
    if (argc == 4 && std::string_view(argv[1]) == kPeakMemoryChild)
        return RunPeakMemoryChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
