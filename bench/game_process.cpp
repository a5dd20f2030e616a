// The game itself, a fresh `brevmoor` process for every measurement: cold start from exec to the
// first frame that shows the main menu (headless and in a window), and the peak memory and CPU of
// the whole story played through in a window. Window runs need a display (xvfb-run -a) or use SDL's offscreen
// driver.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The playthrough the memory figure walks: the whole story on a desktop, keys and mouse, from the
// boot scene as a player starts.
constexpr const char* kPlaythroughScript = "tests/playthrough/story_desktop.input";
// Every ad request filled at once and never a failed show, so both interstitials come when the
// script expects them and its clicks on their close button close them.
constexpr const char* kPlaythroughSandbox = R"({"initDelaySeconds": 0.2, "fillRate": 1,
  "loadLatencySeconds": [0.2, 0.2], "precacheShare": 0, "showFailureRate": 0,
  "closeButtonDelaySeconds": 0.5, "autoCloseSeconds": null, "seed": 7})";

// What a run of the game gave: when its log first held `marker` and how many times, its peak
// resident memory and how it ended.
struct Run {
    std::optional<double> markerSeconds;  // from just before exec
    int markers = 0;
    double seconds = 0;  // to exit
    double peakMegabytes = 0;
    double cpuSeconds = 0;  // its own threads, the rasteriser's included
    int exitStatus = -1;
    std::string lastLines;  // the end of its log, to say why a run failed
};

// Starts `args` (no shell), reads its log from stderr as it comes, and reaps it with its resource
// use: ru_maxrss is the child's own high-water mark, whatever this process has used.
Run RunGame(const std::vector<std::string>& args, const std::string& marker, const std::string& folder = "") {
    Run run;
    int err[2];
    if (pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    // Screenshots the script takes land in the run's own folder, not wherever this was started.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    std::string pending, tail;
    char buf[4096];
    for (ssize_t got; spawned == 0 && (got = read(err[0], buf, sizeof buf)) > 0;) {
        pending.append(buf, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string_view line(pending.data(), end);
            if (line.find(marker) == std::string_view::npos) continue;
            if (!run.markerSeconds)
                run.markerSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            ++run.markers;
        }
        tail += std::string_view(buf, static_cast<size_t>(got));
        if (tail.size() > 4096) tail.erase(0, tail.size() - 1024);  // the end says why a run failed
    }
    close(err[0]);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.lastLines = tail.substr(tail.size() > 600 ? tail.size() - 600 : 0);
    return run;
}

// A folder of this run's own for preferences (a first start: nothing saved) and copied assets.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-bench-game-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

constexpr const char* kMenuShown = "[Runner] Scene shown: MainMenu";

// From exec to the first frame that shows the main menu, which the boot scene loads once the ad
// SDK has initialised: `--ads off` answers at once, the sandbox after its simulated network's
// initDelaySeconds (assets/ads/sandbox.json). warm_cache:0 is a player's very first start (no
// preferences, no shader programs kept); warm_cache:1 the start after it (the programs the
// first start compiled are kept beside the preferences). median_ms, min_ms and max_ms: of the
// starts, one by one.
void BM_ColdStartToMenuFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    const bool sandbox = state.range(1) != 0;
    const bool warmCache = state.range(2) != 0;
    TempFolder tmp;
    if (tmp.path.empty()) return state.SkipWithError("no temporary folder");
    const std::string prefs = (tmp.path / "prefs.json").string();
    std::vector<std::string> args = {
        BREVMOOR_BINARY, "--until-scene", "MainMenu", "--ads", sandbox ? "sandbox" : "off", "--prefs", prefs};
    if (!window) args.push_back("--headless");
    RunGame(args, kMenuShown);  // the binary and its libraries in the file cache
    double peak = 0;
    std::vector<double> starts;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(prefs, ec);  // every start the first one
        if (!warmCache) fs::remove_all(tmp.path / "shader-cache", ec);
        Run run = RunGame(args, kMenuShown);
        if (run.exitStatus != 0 || !run.markerSeconds)
            return state.SkipWithError(("the game did not show the menu: " + run.lastLines).c_str());
        state.SetIterationTime(*run.markerSeconds);
        starts.push_back(*run.markerSeconds * 1e3);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
    std::sort(starts.begin(), starts.end());
    if (!starts.empty()) {
        state.counters["median_ms"] = starts[starts.size() / 2];
        state.counters["min_ms"] = starts.front();
        state.counters["max_ms"] = starts.back();
    }
}
BENCHMARK(BM_ColdStartToMenuFrame)
    ->ArgNames({"window", "sandbox_ads", "warm_cache"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The story's desktop script in a 640x360 window, start to quit, at the default render scale and
// at full scale; peak resident memory of the game process and the CPU its frames took.
void BM_PlaythroughPeakMemory(benchmark::State& state) {
    TempFolder tmp;
    if (tmp.path.empty()) return state.SkipWithError("no temporary folder");
    const fs::path script = fs::path(BREVMOOR_SOURCE_DIR) / kPlaythroughScript;
    if (!fs::exists(script)) return state.SkipWithError(("no " + script.string()).c_str());
    const fs::path assets = tmp.path / "assets";
    fs::copy(BREVMOOR_ASSETS_DIR, assets, fs::copy_options::recursive);
    std::ofstream(assets / "ads" / "sandbox.json") << kPlaythroughSandbox;
    std::vector<std::string> args = {BREVMOOR_BINARY,
                                     "--input",
                                     script.string(),
                                     "--window",
                                     "640x360",
                                     "--lang",
                                     "en",
                                     "--prefs",
                                     (tmp.path / "prefs.json").string(),
                                     "--assets",
                                     assets.string()};
    if (state.range(0) != 0) args.insert(args.end(), {"--render-scale", "1"});
    Run run;
    for (auto _ : state) {
        run = RunGame(args, "[Checkpoint] ", tmp.path.string());
        if (run.exitStatus != 0)
            return state.SkipWithError(("the playthrough failed: " + run.lastLines).c_str());
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["checkpoints"] = run.markers;  // the story's checkpoints the run went through
}
BENCHMARK(BM_PlaythroughPeakMemory)
    ->ArgName("full_scale")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
