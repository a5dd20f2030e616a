// The ad SDK's events from eight threads at random moments while the whole story plays: the
// scripted SDK stands in for the mediation SDK, and its initialisation, load, failure, show,
// click, close and expiry events come from threads of their own, as a real SDK's do, from the
// boot to the end of the run. The autopilot plays the story to its final screen meanwhile. Under
// the tsan preset this is the race test of the ad service and everything its events reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "engine/ads/ScriptedSdk.h"
#include "tests/TestPaths.h"
#include "tests/soak/SoakRun.h"

namespace {

namespace fs = std::filesystem;
using Engine::Ads::ScriptedSdk;

// One thread's events, from its own seed, until told to stop. Every kind of event comes often,
// but the ones that take the ad away (failed inits, expiry, precache and no-show answers) are rare
// enough that a request still finds an ad to show most of the time: the run makes only a few
// requests, and it must show at least one whatever the seed of the threads' timing.
void RaiseEvents(ScriptedSdk& sdk, unsigned seed, const std::atomic<bool>& stop, std::atomic<int>& raised) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause(200, 5000);  // microseconds: thousands of events a second in all
    std::uniform_int_distribution<int> pick(0, 199);
    while (!stop.load()) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        int p = pick(rng);
        if (p == 0)
            sdk.FireInitialized(std::vector<std::string>{"network unreachable"});
        else if (p <= 16)
            sdk.FireInitialized();
        else if (p <= 56)
            sdk.FireLoaded(p == 56);
        else if (p <= 72)
            sdk.FireFailedToLoad();
        else if (p <= 80)
            sdk.FireShowFailed();
        else if (p <= 110)
            sdk.FireShown();
        else if (p <= 130)
            sdk.FireClicked();
        else if (p <= 190)
            sdk.FireClosed();
        else if (p <= 194)
            sdk.FireExpired();
        else if (p <= 197)  // now and then the answers change under the service's feet as well
            sdk.canShow = std::bernoulli_distribution(0.95)(rng);
        else
            sdk.precache = std::bernoulli_distribution(0.05)(rng);
        raised.fetch_add(1);
    }
}

}  // namespace

TEST(AdEventsPlaythrough, EightThreadsRaiseTheSdkEventsWhileTheStoryPlaysToItsEnd) {
    std::string tmpl = (fs::temp_directory_path() / "brevmoor-ad-events-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    auto sdk = std::make_shared<ScriptedSdk>();
    std::atomic<bool> stop{false};
    std::atomic<int> raised{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 8; ++i)
        threads.emplace_back(RaiseEvents, std::ref(*sdk), 100 + i, std::cref(stop), std::ref(raised));

    Soak::SoakRun::Options options;
    // The boot, the menu, the story to its final screen, Restart, the pause button and New Game:
    // four interstitial requests (two New Games, the ad runner twice).
    options.seconds = 300.0;
    options.seed = 3;
    options.judgeMemory = false;
    options.minFrameWallSeconds = 0.001;  // some twenty seconds of wall time for the threads
    options.assets = Tests::AssetsDir();
    options.workDir = (dir / "run").string();
    options.sdk = sdk;
    options.alsoExpected = {
        {"[Ads] Init errors: network unreachable", "raised on purpose by the test's threads"}};
    Soak::SoakRun::Report r = Soak::SoakRun(options).Run();
    // The threads go on while the run tears down, as an SDK's own threads would at an app's exit.
    stop = true;
    for (auto& t : threads)
        t.join();
    SCOPED_TRACE(r.Text());

    EXPECT_TRUE(r.started);
    EXPECT_GE(r.storiesFinished, 1) << "the story went on to its ending";
    EXPECT_EQ(r.stuck, 0);
    EXPECT_EQ(r.unexpectedErrorCount, 0);
    EXPECT_GE(r.newGames, 1);
    // The service used the SDK it was given, and the threads were busy throughout.
    EXPECT_GE(sdk->Count("Initialize"), 1);
    EXPECT_GE(sdk->Count("Show"), 1) << "an interstitial was shown between the scenes or during play";
    EXPECT_GT(raised.load(), 800);
    std::printf("%d events raised; SDK calls: %d Initialize, %d Cache, %d IsLoaded, %d Show; %.1f s wall\n",
                raised.load(), sdk->Count("Initialize"), sdk->Count("Cache"), sdk->Count("IsLoaded"),
                sdk->Count("Show"), r.wallSeconds);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
