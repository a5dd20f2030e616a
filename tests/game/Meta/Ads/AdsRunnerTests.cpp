/*
 * Drives AdsRunner through its cycle: an optional first wait, a countdown shown on a panel, an
 * interstitial request, a wait for that attempt to end, then the interval again. FakeAds notes the
 * game time of each request and holds the attempt open until the test ends it, so the tests can
 * separate time spent in an ad from time spent waiting. The runner finds its controller through
 * the Services registry, which is shared by the whole process; SetUp fills it and TearDown clears
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/AdsRunner.h"
#include "game/Meta/Ads/Services.h"
#include "tests/TestPaths.h"

using Infrastructure::AdsRunner;
using namespace Meta::Ads;

namespace {

constexpr float kFrame = 1.f / 60;

// Records each interstitial request; the test ends the attempt when it likes.
struct FakeAds : IAdsService {
    std::vector<double> requestedAt;
    std::shared_ptr<Engine::CompletionSource<void>> current;
    bool IsInitialized() const override { return true; }
    Engine::Task<bool> InitializeAsync() override { return Engine::Task<bool>::FromResult(true); }
    Engine::Task<void> ShowInterstitialAsync() override {
        requestedAt.push_back(Engine::World::Current()->time());
        current = std::make_shared<Engine::CompletionSource<void>>();
        return current->task();
    }
    void EndAttempt() {
        // The table test calls this on every frame, so it has to accept both no attempt yet and an
        // attempt that has already ended.
        if (current) current->TrySetResult();
    }
};

struct RunnerTest : ::testing::Test {
    Engine::World world;
    FakeAds ads;
    Engine::SceneObject* panel = nullptr;
    Engine::TextLabel* label = nullptr;
    AdsRunner* runner = nullptr;
    std::vector<std::string> shown;  // every distinct countdown text, in order

    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Services::SetAdsController(std::make_shared<AdsController>(&ads));
    }
    void TearDown() override { Services::SetAdsController(nullptr); }

    // Built in the current World: table rows run in a World of their own.
    void MakeRunner(float interval, int countdown, bool waitFirst) {
        Engine::World& w = *Engine::World::Current();
        panel = &w.CreateObject("Panel");
        label = w.CreateObject("Text", &panel->transform()).AddComponent<Engine::TextLabel>();
        auto& o = w.CreateObject("Runner");
        // Stays inactive until the fields are set, because activation starts the cycle with the
        // values it finds.
        o.SetActive(false);
        runner = o.AddComponent<AdsRunner>();
        runner->_interstitialIntervalSec = interval;
        runner->_countdownSec = countdown;
        runner->_waitIntervalBeforeFirst = waitFirst;
        runner->_countdownPanel = panel;
        runner->_countdownText = label;
        o.SetActive(true);
    }
    void Run(double seconds) {
        double end = world.time() + seconds;
        // The small tolerance keeps rounding in the summed frame times from adding an extra frame
        // at the end.
        while (world.time() < end - 1e-6) {
            world.Step(kFrame);
            if (panel->activeSelf() && (shown.empty() || shown.back() != label->GetText()))
                shown.push_back(label->GetText());
        }
    }
};

}  // namespace

TEST_F(RunnerTest, CountdownIntervalsAndAttempts) {
    struct Case {
        const char* name;
        float interval;
        int countdown;
        bool waitFirst;
        std::vector<double> requests;  // game times of the requests within 300 s (attempts end at once)
        size_t countdownTexts;
    };
    // With the defaults, 120 s of waiting and 5 s of countdown give a request at 125 and the next
    // at 250; a third would fall at 375, outside the 300 s. Two countdowns of five texts make 10.
    // A negative countdown acts like none, so its first request comes on the first frame, at 1/60
    // s.
    const Case cases[] = {
        {"defaults", 120, 5, true, {125, 250}, 10},
        {"no wait before the first", 120, 5, false, {5, 130, 255}, 15},
        {"no countdown", 120, 0, true, {120, 240}, 0},
        {"interval 0: one attempt, then the runner stops", 0, 3, true, {3}, 3},
        {"negative countdown", 100, -2, false, {0.0167, 100.03, 200.05}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        shown.clear();
        ads.requestedAt.clear();
        MakeRunner(c.interval, c.countdown, c.waitFirst);
        EXPECT_FALSE(panel->activeSelf());
        double end = w.time() + 300;
        while (w.time() < end) {
            w.Step(kFrame);
            if (panel->activeSelf() && (shown.empty() || shown.back() != label->GetText()))
                shown.push_back(label->GetText());
            ads.EndAttempt();
        }
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(ads.requestedAt.size(), c.requests.size());
        for (size_t i = 0; i < c.requests.size(); ++i)
            EXPECT_NEAR(ads.requestedAt[i], c.requests[i], 0.1) << i;
        EXPECT_EQ(shown.size(), c.countdownTexts);
        EXPECT_FALSE(panel->activeSelf());
    }
}

TEST_F(RunnerTest, NextCountdownWaitsForTheAttemptToEnd) {
    MakeRunner(10, 2, false);
    // The first request comes at about 2 s. The attempt is then held open until 33 s, and the
    // interval counts from its end: 10 s plus a 2 s countdown, so nothing after 11.9 s and a
    // request by 12.2 s.
    Run(3);
    ASSERT_EQ(ads.requestedAt.size(), 1u);
    Run(30);  // the attempt is still on screen
    EXPECT_EQ(ads.requestedAt.size(), 1u);
    ads.EndAttempt();
    Run(11.9);
    EXPECT_EQ(ads.requestedAt.size(), 1u);
    Run(0.3);
    EXPECT_EQ(ads.requestedAt.size(), 2u);
}

TEST_F(RunnerTest, PrefixFollowsTheLanguageEachSecond) {
    namespace fs = std::filesystem;
    Tests::TempFolder folder("brevmoor-runner");
    auto prefs = folder.path();
    // Set before the manager is created, so that user data written under this folder stays in the
    // temporary one.
    setenv("XDG_DATA_HOME", prefs.c_str(), 1);
    using Brevmoor::Localization::LocalizationManager;
    auto* manager = world.CreateObject("Localization").AddComponent<LocalizationManager>();
    manager->supportedLanguages = {"en", "ru", "pt", "es"};
    manager->SetLanguage("en");
    MakeRunner(0, 4, false);
    Run(1.5);
    manager->SetLanguage("pt");
    Run(1);
    manager->SetLanguage("es");
    Run(1);
    Engine::Destroy(manager->object());
    Run(1);
    // The text is looked up once per countdown second: the switch at 1.5 s shows at 2 s, and the
    // one at 2.5 s shows at 3 s, where es gets the Russian wording. Destroying the manager at 3.5
    // s adds no further text.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ad in 4", "Ad in 3", "Anúncio em 2", "Реклама через 1"}));
    fs::remove_all(prefs);
}

TEST_F(RunnerTest, DestroyedDuringTheCountdownHidesThePanelAndRequestsNothing) {
    MakeRunner(0, 5, false);
    Run(2.5);
    EXPECT_TRUE(panel->activeSelf());
    Engine::Destroy(runner->object());
    // Checked without a step in between: the panel is hidden as part of destroying the runner, not
    // on a later frame.
    EXPECT_FALSE(panel->activeSelf());
    Run(10);
    EXPECT_TRUE(ads.requestedAt.empty());
}

TEST_F(RunnerTest, WithoutAControllerItPollsUntilOneIsRegistered) {
    Services::SetAdsController(nullptr);
    // Without interval or countdown, the missing controller is the only thing to wait for. The
    // registry is looked at once a second, so a controller added at 3.5 s is used at 4 s.
    MakeRunner(0, 0, false);
    Run(3.5);
    EXPECT_TRUE(ads.requestedAt.empty());
    Services::SetAdsController(std::make_shared<AdsController>(&ads));
    Run(1);
    ASSERT_EQ(ads.requestedAt.size(), 1u);
    EXPECT_NEAR(ads.requestedAt[0], 4.0, 0.05);
}

TEST_F(RunnerTest, TheControllerIsReadAgainAfterTheCountdown) {
    // The registry changes while the countdown runs: the request goes to what it holds then, and
    // the controller read before the countdown (freed by now) is never touched.
    FakeAds replacement;
    MakeRunner(20, 3, false);
    Run(1.5);
    Services::SetAdsController(std::make_shared<AdsController>(&replacement));
    Run(2);
    EXPECT_TRUE(ads.requestedAt.empty());
    ASSERT_EQ(replacement.requestedAt.size(), 1u);
    EXPECT_NEAR(replacement.requestedAt[0], 3.0, 0.05);
    replacement.EndAttempt();

    // Dropped during the next countdown: that attempt shows nothing and the cycle goes on.
    Run(21);
    // The attempt ended at 3.5 s, so the next countdown runs from 23.5 to 26.5 s and is on screen
    // now, at 24.5 s. The empty attempt at 26.5 s, plus 20 s and 3 s, gives the 49.5 expected
    // below.
    EXPECT_TRUE(panel->activeSelf());
    Services::SetAdsController(nullptr);
    Run(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(replacement.requestedAt.size(), 1u);
    Services::SetAdsController(std::make_shared<AdsController>(&ads));
    Run(23);
    ASSERT_EQ(ads.requestedAt.size(), 1u);
    EXPECT_NEAR(ads.requestedAt[0], 49.5, 0.1) << "one interval after the empty attempt, then a countdown";
}
