// Scene loading: parse, build and activate a generated scene of 2,000 objects with 4 components
// each, and the longest main-thread frame of the same scene loaded in the background.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/SceneFile.h"
#include "engine/io/SceneManager.h"

namespace {

// The four Bench components give the generated scene's objects something to load. Describe ties
// each JSON key to a member, so a key written by GeneratedScene must match a name given to Field
// here. The file's values (speed 2.5, axis 0,0,1) differ from the member defaults.
class BenchMover : public Engine::Component {
public:
    float speed = 1.f;
    Engine::Vec3 axis{0.f, 1.f, 0.f};
    static void Describe(Engine::ClassBuilder<BenchMover>& c) {
        c.Field("speed", &BenchMover::speed);
        c.Field("axis", &BenchMover::axis);
    }
};
class BenchLabel : public Engine::Component {
public:
    std::string text;
    int size = 12;
    static void Describe(Engine::ClassBuilder<BenchLabel>& c) {
        c.Field("text", &BenchLabel::text);
        c.Field("size", &BenchLabel::size);
    }
};
// Both references are written in the scene as the id of another object; mover names the object
// that carries the BenchMover, not the component itself.
class BenchLink : public Engine::Component {
public:
    Engine::ObjectRef target;
    Engine::ComponentRef<BenchMover> mover;
    static void Describe(Engine::ClassBuilder<BenchLink>& c) {
        c.Field("target", &BenchLink::target);
        c.Field("mover", &BenchLink::mover);
    }
};
class BenchFlag : public Engine::Component {
public:
    bool on = false;
    // Not described to the ClassBuilder, so it is no scene field; it gives the two hooks below a
    // small effect when the scene is activated.
    int hooks = 0;
    void onCreated() override { ++hooks; }
    void onEnabled() override { ++hooks; }
    static void Describe(Engine::ClassBuilder<BenchFlag>& c) { c.Field("on", &BenchFlag::on); }
};

constexpr int kObjects = 2000;

// Builds the JSON by plain concatenation with no escaping, which holds because the inserted parts
// are only fixed text and numbers.
std::string GeneratedScene() {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < kObjects; ++i) {
        // Every tenth object is a child of the previous root, so the tree has some depth.
        std::string id = "o" + std::to_string(i);
        // Links point one object back, so object 7 refers to "o6"; object 0 has no predecessor and
        // refers to itself, which keeps every reference resolvable.
        std::string prev = "o" + std::to_string(i == 0 ? 0 : i - 1);
        if (i) s += ",";
        s += "{\"name\": \"Object " + std::to_string(i) + "\", \"id\": \"" + id +
             "\", \"position\": [1, 2, 3], \"rotation\": [0, 45, 0], \"components\": ["
             "{\"type\": \"BenchMover\", \"speed\": 2.5, \"axis\": [0, 0, 1]},"
             "{\"type\": \"BenchLabel\", \"text\": \"label " +
             std::to_string(i) +
             "\", \"size\": 14},"
             "{\"type\": \"BenchLink\", \"target\": {\"ref\": \"" +
             prev + "\"}, \"mover\": {\"ref\": \"" + prev + "\"}},{\"type\": \"BenchFlag\", \"on\": true}]";
        // Objects 9, 19, 29 and so on get one child, a bare "leaf" with no id and no components.
        // That makes 200 leaves for 2,000 roots.
        s += i % 10 == 9 ? ", \"children\": [{\"name\": \"leaf\"}]}" : "}";
    }
    return s + "]}";
}

const std::string& SceneText() {
    // Generated on the first call and kept for the whole process, so the benchmarks share one
    // identical text.
    static const std::string text = GeneratedScene();
    return text;
}

void BM_ParseScene(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = Engine::ParseSceneText(SceneText(), "bench.json");
        // Using the count keeps the optimiser from treating the parse result as unused.
        benchmark::DoNotOptimize(doc->objectCount());
    }
}
BENCHMARK(BM_ParseScene)->Unit(benchmark::kMillisecond);

void BM_ParseBuildActivate(benchmark::State& state) {
    Engine::Log::SetEchoToStderr(false);
    for (auto _ : state) {
        // A fresh World for each iteration, so scenes do not pile up from one load to the next.
        Engine::World world;
        auto result = Engine::BuildSceneFromText(world, SceneText(), "bench.json", "Bench", 0);
        if (!result.ok()) state.SkipWithError(result.errors[0].ToString().c_str());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
        state.PauseTiming();  // tearing the World down is not part of loading
        world.Step(1.f / 60);
        state.ResumeTiming();
    }
    // The leaves count too: 2000 + 2000 / 10 = 2200 objects.
    state.counters["objects"] = kObjects + kObjects / 10;
}
BENCHMARK(BM_ParseBuildActivate)->Unit(benchmark::kMillisecond);

// The whole scene through LoadSceneAsync; reports the longest frame and the frames it took.
void BM_BackgroundLoadFrames(benchmark::State& state) {
    Engine::Log::SetEchoToStderr(false);
    // A folder of this run's own: two runs at once must not share (or remove) each other's.
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevmoor-bench-io-XXXXXX").string();
    // mkdtemp replaces the X characters inside tmpl itself, so the path may be copied into dir
    // only after this succeeds.
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    std::filesystem::path dir = tmpl;
    std::filesystem::create_directories(dir / "scenes");
    // The list names the scene by its path under the asset root, while LoadSceneAsync below asks
    // for it by the bare name "Bench". Each unnamed stream closes at the end of its statement, so
    // the files are complete before loading starts.
    std::ofstream(dir / "scenes.json") << "[\"scenes/Bench.json\"]";
    std::ofstream(dir / "scenes" / "Bench.json") << SceneText();
    Engine::AssetFolder::SetRoot(dir.string());
    // Both totals live outside the benchmark loop: worst is the maximum over all iterations, and
    // frames is a sum that is averaged at the end.
    double worst = 0;
    long frames = 0;
    for (auto _ : state) {
        Engine::World world;
        Engine::SceneManager manager(world);
        manager.LoadSceneList();
        auto load = Engine::SceneManager::LoadSceneAsync("Bench");
        load.WaitUntilParsed();  // the worker's share is not main-thread time
        while (!load.isDone()) {
            auto t0 = std::chrono::steady_clock::now();
            world.Step(1.f / 60);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            ++frames;
        }
        if (load.failed()) state.SkipWithError(load.error().c_str());
    }
    state.counters["worst_frame_ms"] = worst;
    // kAvgIterations divides by the iteration count: 60 frames over 5 loads are reported as 12.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // With an error code, a failed removal does not throw out of the benchmark.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BackgroundLoadFrames)->Unit(benchmark::kMillisecond);

}  // namespace

// These names must equal the "type" strings in GeneratedScene; renaming a component means changing
// both.
BREVMOOR_COMPONENT(BenchMover);
BREVMOOR_COMPONENT(BenchLabel);
BREVMOOR_COMPONENT(BenchLink);
BREVMOOR_COMPONENT(BenchFlag);

BENCHMARK_MAIN();
