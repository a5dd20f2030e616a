// Scene loading: parse, build and activate a generated scene of 2,000, 20,000 or 200,000 objects
// with 4 components each (references among them), the same objects placed through parts, and
// the longest main-thread frame of the 2,000-object scene loaded in the background.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "bench/BenchMain.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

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

// One object of the generated scene: every tenth is a child of the root before it, so the tree
// has some depth; its link refers to the object before it.
std::string GeneratedObject(int i, const std::string& prev) {
    std::string id = "o" + std::to_string(i);
    std::string s = "{\"name\": \"Object " + std::to_string(i) + "\", \"id\": \"" + id +
                    "\", \"position\": [1, 2, 3], \"rotation\": [0, 45, 0], \"components\": ["
                    "{\"type\": \"BenchMover\", \"speed\": 2.5, \"axis\": [0, 0, 1]},"
                    "{\"type\": \"BenchLabel\", \"text\": \"label " +
                    std::to_string(i) +
                    "\", \"size\": 14},"
                    "{\"type\": \"BenchLink\", \"target\": {\"ref\": \"" +
                    prev + "\"}, \"mover\": {\"ref\": \"" + prev +
                    "\"}},{\"type\": \"BenchFlag\", \"on\": true}]";
    return s + (i % 10 == 9 ? ", \"children\": [{\"name\": \"leaf\"}]}" : "}");
}

std::string GeneratedScene(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects; ++i)
        s += (i ? "," : "") + GeneratedObject(i, "o" + std::to_string(i == 0 ? 0 : i - 1));
    return s + "]}";
}

// The same objects, ten at a time from one part: its objects link to the one before them in
// the part, as the plain scene's do.
constexpr int kPartObjects = 10;
std::string GeneratedPart() {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < kPartObjects; ++i)
        s += (i ? "," : "") + GeneratedObject(i, "o" + std::to_string(i == 0 ? 0 : i - 1));
    return s + "]}";
}
std::string GeneratedSceneOfParts(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects / kPartObjects; ++i)
        s += std::string(i ? "," : "") + "{\"name\": \"Group\", \"id\": \"g" + std::to_string(i) +
             "\", \"part\": \"scenes/parts/Ten.json\"}";
    return s + "]}";
}

const std::string& SceneText(int objects = kObjects) {
    static std::map<int, std::string> texts;
    auto& text = texts[objects];
    if (text.empty()) text = GeneratedScene(objects);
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

// Parse, build and activate `text` into a fresh World each time; teardown is not timed.
void ParseBuildActivate(benchmark::State& state, const std::string& text,
                        const Engine::ScenePartReader& parts, int objects) {
    Engine::Log::SetEchoToStderr(false);
    for (auto _ : state) {
        Engine::World world;
        auto result = Engine::BuildSceneFromText(world, text, "bench.json", "Bench", 0, parts);
        if (!result.ok()) return state.SkipWithError(result.errors[0].ToString().c_str());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
        state.PauseTiming();  // tearing the World down is not part of loading
        world.Step(1.f / 60);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

void BM_ParseBuildActivate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ParseBuildActivate(state, SceneText(n), {}, n + n / 10);
}
BENCHMARK(BM_ParseBuildActivate)->Arg(kObjects)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same objects and components, placed ten at a time by part instances (ids and references
// prefixed), the part read once.
void BM_ParseBuildActivateParts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string part = GeneratedPart();
    Engine::ScenePartReader reader = [&part](const std::string&, std::string*) -> std::optional<std::string> {
        return part;
    };
    // Each instance is an object of its own too.
    ParseBuildActivate(state, GeneratedSceneOfParts(n), reader, n + n / 10 + n / kPartObjects);
}
BENCHMARK(BM_ParseBuildActivateParts)->Arg(kObjects)->Arg(20000)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
    Engine::Registry::Add<BenchMover>();
    Engine::Registry::Add<BenchLabel>();
    Engine::Registry::Add<BenchLink>();
    Engine::Registry::Add<BenchFlag>();
    return Bench::Run(argc, argv);
}
