/*
 * Tests MediationAdsService against a scripted SDK that records the calls it receives and raises
 * its events when a test says so. A typical test initialises the service, reports a loaded ad,
 * requests an interstitial and then fires the event that ends it. Events raised on another thread
 * are handled on the main thread during a later world step, so tests fire, step and only then
 * check. The SDK sits in a global slot and has to be installed before the service component is
 * created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/ads/ScriptedSdk.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/Meta/Ads/MediationAdsService.h"

using namespace Meta::Ads;
using Engine::Ads::ScriptedSdk;

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr float kFrame = 1.f / 60;

struct AdsServiceTest : ::testing::Test {
    Engine::World world;
    Engine::LogCapture log;
    std::shared_ptr<ScriptedSdk> sdk = std::make_shared<ScriptedSdk>();
    MediationAdsService* service = nullptr;

    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Engine::Ads::Install(sdk);
        service = world.CreateObject("Ads").AddComponent<MediationAdsService>();
        service->_androidAppKey.value = kKey;
    }
    void TearDown() override { Engine::Ads::Install(nullptr); }
    // A new service and SDK in the same World, for table rows.
    void Fresh() {
        // The old service has to go first, because a second one beside it in the same World would
        // destroy itself.
        Engine::Destroy(service->object());
        world.Step(kFrame);
        sdk = std::make_shared<ScriptedSdk>();
        Engine::Ads::Install(sdk);
        service = world.CreateObject("Ads").AddComponent<MediationAdsService>();
        service->_androidAppKey.value = kKey;
    }

    // Initialises through the SDK's success event and lets the first preload reach the SDK.
    void InitOk() {
        auto t = service->InitializeAsync();
        world.Step(kFrame);
        sdk->FireInitialized();
        world.Step(kFrame);
        ASSERT_TRUE(t.IsCompleted());
        ASSERT_TRUE(service->IsInitialized());
        // Drops the set-up calls and the first Cache, so that tests count from zero;
        // LoadFailuresRetryEveryFiveSeconds relies on this when it expects exactly one Cache after
        // its first failure.
        sdk->ClearCalls();
    }
    void ReadyAd() {
        sdk->FireLoaded();
        world.Step(kFrame);
    }
};

}  // namespace

TEST_F(AdsServiceTest, InitialisationOutcomes) {
    struct Case {
        const char* name;
        std::string key;
        const char* throwOn;  // SDK operation that throws, or null
        std::optional<std::vector<std::string>> errors;
        bool expected;
        const char* errorLog;  // exact error line, or null
    };
    // A missing error list and an empty one both mean success; only a list with entries fails, and
    // its entries are joined with a comma into one log line.
    const Case cases[] = {
        {"success", kKey, nullptr, std::nullopt, true, nullptr},
        {"success with an empty list", kKey, nullptr, std::vector<std::string>{}, true, nullptr},
        {"sdk errors", kKey, nullptr, std::vector<std::string>{"no fill", "bad key"}, false,
         "[Ads] Init errors: no fill, bad key"},
        {"initialise throws", kKey, "Initialize", std::nullopt, false,
         "[Ads] Init exception: scripted failure in Initialize"},
        {"log level throws", kKey, "SetLogLevel", std::nullopt, false,
         "[Ads] Init exception: scripted failure in SetLogLevel"},
        {"blank key", " \t", nullptr, std::nullopt, false,
         "[Ads] Android app key is empty. Assign it in the MediationAdsService configuration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A World of its own keeps the row's service apart from the fixture's, beside which it
        // would count as a second service and destroy itself.
        Engine::World w;
        auto scripted = std::make_shared<ScriptedSdk>();
        Engine::Ads::Install(scripted);
        if (c.throwOn) scripted->ThrowOn(c.throwOn);
        auto* s = w.CreateObject("Ads").AddComponent<MediationAdsService>();
        s->_androidAppKey.value = c.key;
        log.Clear();
        auto t = s->InitializeAsync();
        w.Step(kFrame);
        // Rows that throw or have a blank key end without the SDK's answer. The others stay open
        // until the event is fired.
        if (!c.throwOn && c.key == kKey) {
            EXPECT_FALSE(t.IsCompleted());  // no time limit: waits for the SDK
            EXPECT_EQ(scripted->lastAppKey(), kKey);
            scripted->FireInitialized(c.errors);
            w.Step(kFrame);
        }
        ASSERT_TRUE(t.IsCompleted());
        EXPECT_EQ(t.await_resume(), c.expected);
        EXPECT_EQ(s->IsInitialized(), c.expected);
        // Read before the second call further down, which can log the same error again.
        auto errors = log.Messages(Engine::LogLevel::Error);
        if (c.errorLog) {
            EXPECT_EQ(errors, std::vector<std::string>{c.errorLog});
        } else {
            EXPECT_TRUE(errors.empty());
        }
        if (c.key != kKey) {
            EXPECT_TRUE(scripted->Calls().empty());
        }
        // A failure leaves the service able to try again; a second call with a blank key logs again.
        auto again = s->InitializeAsync();
        // The log was cleared before the first call, so the count of 2 is one line from each call.
        if (c.key != kKey) {
            EXPECT_EQ(log.Count("[Ads] Android app key is empty."), 2);
        }
        if (c.expected) {
            EXPECT_TRUE(again.IsCompleted() && again.await_resume());
        }
    }
}

TEST_F(AdsServiceTest, ConcurrentInitialisationSharesOneOutcomeAndSuccessIsSticky) {
    auto a = service->InitializeAsync();
    auto b = service->InitializeAsync();
    world.Step(kFrame);
    world.Step(kFrame);
    // Comparing the whole list fixes the order, with the settings ahead of Initialize, and shows
    // that the second caller added no calls.
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"SetLogLevel(None)", "SetTesting(false)",
                                                      "SetAutoCache(false)", "Initialize"}));
    sdk->ClearCalls();
    // The join makes sure that the event has already been raised when the next line checks that
    // the task is still open.
    std::thread([&] { sdk->FireInitialized(); }).join();  // from the SDK's own thread
    EXPECT_FALSE(a.IsCompleted());                        // nothing touched off the main thread
    world.Step(kFrame);
    ASSERT_TRUE(a.IsCompleted() && b.IsCompleted());
    EXPECT_TRUE(a.await_resume() && b.await_resume());
    // The first preload reaches the SDK one frame after the event was handled.
    EXPECT_EQ(sdk->Count("Cache"), 0);
    world.Step(kFrame);
    EXPECT_EQ(sdk->Calls(), std::vector<std::string>{"Cache"});
    sdk->ClearCalls();
    // Once initialised, a further call completes at once and makes no SDK calls.
    auto c = service->InitializeAsync();
    EXPECT_TRUE(c.IsCompleted() && c.await_resume());
    EXPECT_TRUE(sdk->Calls().empty());
}

TEST_F(AdsServiceTest, VerboseAndTestingSettingsReachTheSdk) {
    // Set after the component was created but before InitializeAsync, which is when the settings
    // are passed on.
    service->_enableVerboseLog = true;
    service->_enableTesting = true;
    service->InitializeAsync();
    world.StepFrames(2);
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"SetLogLevel(Verbose)", "SetTesting(true)",
                                                      "SetAutoCache(false)", "Initialize"}));
}

TEST_F(AdsServiceTest, ShowRequestsAfterAFailedInitialisationInitialiseAgain) {
    auto first = service->InitializeAsync();
    world.StepFrames(2);
    sdk->FireInitialized(std::vector<std::string>{"offline"});
    world.Step(kFrame);
    ASSERT_TRUE(first.IsCompleted());
    sdk->ClearCalls();
    // A failed initialisation is not remembered as final: the show request starts one more. When
    // that fails too, the request completes without a Show instead of waiting for an ad.
    auto show = service->ShowInterstitialAsync();
    world.StepFrames(2);
    EXPECT_EQ(sdk->Count("Initialize"), 1);
    sdk->FireInitialized(std::vector<std::string>{"offline"});
    world.Step(kFrame);
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_EQ(sdk->Count("Show"), 0);
}

TEST_F(AdsServiceTest, ReadyAdIsShownAtOnceAndRequestsDuringItEndWithIt) {
    InitOk();
    ReadyAd();
    auto first = service->ShowInterstitialAsync();
    EXPECT_EQ(sdk->Count("Show"), 1);  // inside the call: nothing to wait for
    // A request made while an ad is on screen does not open another; it waits for the same close
    // event.
    auto second = service->ShowInterstitialAsync();
    world.StepFrames(30);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    // Being shown or clicked does not end the attempt. Both requests stay open until the close
    // event has been handled.
    sdk->FireShown();
    sdk->FireClicked();
    world.Step(kFrame);
    EXPECT_FALSE(first.IsCompleted());
    std::thread([&] { sdk->FireClosed(); }).join();
    world.Step(kFrame);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(sdk->Count("Show"), 1);
}

TEST_F(AdsServiceTest, WaitingForALoad) {
    struct Case {
        const char* name;
        float loadAfter;  // seconds until the SDK reports a load; < 0: never
        bool precache;
        bool canShow;
        bool shown;
        float completesAfter;  // seconds, when not shown
    };
    // The wait for a load is limited to 10 s. A load at 3 s leads to a Show at about 3 s, while no
    // load, or one due at 12 s, completes the request at 10 s without an ad. In the last two rows
    // the load at 2 s ends the wait, but the ad cannot be shown, so the request completes then
    // instead of waiting out the limit.
    const Case cases[] = {
        {"load within the limit", 3.f, false, true, true, 0},
        {"no load", -1.f, false, true, false, 10.f},
        {"load after the limit", 12.f, false, true, false, 10.f},
        // The load signal ends the wait, and the ad still is not showable.
        {"precache ad", 2.f, true, true, false, 2.f},
        {"placement refuses", 2.f, false, false, false, 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World w;
        auto scripted = std::make_shared<ScriptedSdk>();
        Engine::Ads::Install(scripted);
        auto* s = w.CreateObject("Ads").AddComponent<MediationAdsService>();
        s->_androidAppKey.value = kKey;
        s->InitializeAsync();
        w.StepFrames(2);
        scripted->FireInitialized();
        w.StepFrames(2);
        scripted->ClearCalls();
        scripted->canShow = c.canShow;

        auto t = s->ShowInterstitialAsync();
        // With no ad ready, the request asks the SDK for one inside the call.
        EXPECT_EQ(scripted->Count("Cache"), 1);
        double start = w.time();
        bool fired = false;
        // The 20 s bound lies well past the 10 s limit, so a request that hangs fails the checks
        // below and does not block the run.
        while (!t.IsCompleted() && w.time() - start < 20) {
            if (!fired && c.loadAfter >= 0 && w.time() - start >= c.loadAfter - 1e-6) {
                scripted->FireLoaded(c.precache);
                fired = true;
            }
            w.Step(kFrame);
            // A shown ad leaves the task open until it is closed, so the loop has to stop here for
            // that row.
            if (scripted->Count("Show") == 1) break;
        }
        if (c.shown) {
            EXPECT_EQ(scripted->Count("Show"), 1);
            EXPECT_NEAR(w.time() - start, c.loadAfter, 2 * kFrame);
            EXPECT_FALSE(t.IsCompleted());
        } else {
            EXPECT_TRUE(t.IsCompleted());
            EXPECT_EQ(scripted->Count("Show"), 0);
            EXPECT_NEAR(w.time() - start, c.completesAfter, 2 * kFrame);
        }
    }
}

TEST_F(AdsServiceTest, LateLoadLeavesTheAdReadyForTheNextRequest) {
    InitOk();
    auto t = service->ShowInterstitialAsync();
    // Just past the 10 s limit, so the first request has already ended when the load arrives.
    world.StepSeconds(10.1);
    ASSERT_TRUE(t.IsCompleted());
    ReadyAd();
    EXPECT_TRUE(service->IsInterstitialAvailable());
    sdk->ClearCalls();
    // The late ad was kept, so this request shows it inside the call and needs no new Cache.
    service->ShowInterstitialAsync();
    EXPECT_EQ(sdk->Count("Show"), 1);
    EXPECT_EQ(sdk->Count("Cache"), 0);
}

TEST_F(AdsServiceTest, NewerWaitingRequestReleasesTheOlderOne) {
    InitOk();
    auto older = service->ShowInterstitialAsync();
    world.StepSeconds(1);
    // Only one request waits for a load at a time: the newer one completes the older without an
    // ad. This differs from requests made during a shown ad, which end together.
    auto newer = service->ShowInterstitialAsync();
    world.Step(kFrame);
    EXPECT_TRUE(older.IsCompleted());
    EXPECT_FALSE(newer.IsCompleted());
    ReadyAd();
    EXPECT_EQ(sdk->Count("Show"), 1);
}

TEST_F(AdsServiceTest, EveryEndOfAnAdCachesAgainFiveSecondsLater) {
    struct Case {
        const char* name;
        void (ScriptedSdk::*end)();
    };
    const Case cases[] = {{"closed", &ScriptedSdk::FireClosed},
                          {"show failed", &ScriptedSdk::FireShowFailed},
                          {"expired", &ScriptedSdk::FireExpired}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        InitOk();
        ReadyAd();
        auto t = service->ShowInterstitialAsync();
        // Drops the Show and anything before it, so that the Cache counts below start at zero.
        sdk->ClearCalls();
        (sdk.get()->*c.end)();
        world.Step(kFrame);
        EXPECT_TRUE(t.IsCompleted());
        // Brackets the 5 s delay: no Cache at about 4.9 s, one by 5.1 s. The SDK then stays
        // silent, and the further 10 s show that the delay fires once and does not repeat.
        world.StepSeconds(4.9);
        EXPECT_EQ(sdk->Count("Cache"), 0);
        world.StepSeconds(0.2);
        EXPECT_EQ(sdk->Count("Cache"), 1);
        world.StepSeconds(10);
        EXPECT_EQ(sdk->Count("Cache"), 1);
    }
}

TEST_F(AdsServiceTest, LoadFailuresRetryEveryFiveSeconds) {
    InitOk();
    for (int i = 1; i <= 3; ++i) {
        std::thread([&] { sdk->FireFailedToLoad(); }).join();
        // The extra 0.05 s leaves about three frames for the event to reach the main thread before
        // the 5 s delay begins. The count is not cleared between rounds, so it has to equal i.
        world.StepSeconds(5.05);
        EXPECT_EQ(sdk->Count("Cache"), i);
    }
}

TEST_F(AdsServiceTest, AThrowingShowEndsTheAttempt) {
    InitOk();
    ReadyAd();
    sdk->ThrowOn("Show");
    auto t = service->ShowInterstitialAsync();
    world.Step(kFrame);
    EXPECT_TRUE(t.IsCompleted());
    // The exception from the SDK is logged and kept inside the service, so the task ends normally
    // and a caller awaiting it sees no failure.
    EXPECT_FALSE(t.IsFaulted());
    EXPECT_EQ(log.Count("[Ads] Show failed: scripted failure in Show"), 1);
}

TEST_F(AdsServiceTest, SecondServiceDestroysItselfAndLeavesTheFirstAlone) {
    InitOk();
    Engine::SceneObject& other = world.CreateObject("Ads2");
    other.AddComponent<MediationAdsService>();
    // No step is needed: the second service removes its whole object while the component is being
    // added.
    EXPECT_TRUE(other.destroyed());
    EXPECT_EQ(service->object().scene().name(), "Persistent");
    ReadyAd();
    auto t = service->ShowInterstitialAsync();
    sdk->FireClosed();
    world.Step(kFrame);
    EXPECT_TRUE(t.IsCompleted());  // the first one's handlers still answer
    // One handler means that the second service left none of its own on the shared SDK.
    EXPECT_EQ(sdk->initializationFinished.Count(), 1u);
}

TEST_F(AdsServiceTest, DestroyedServiceReleasesWaitersAndIgnoresLateEvents) {
    InitOk();
    ReadyAd();
    auto t = service->ShowInterstitialAsync();
    Engine::Destroy(service->object());
    world.Step(kFrame);
    // No close event has come; destroying the service is what completes the open request.
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(sdk->interstitialClosed.Count(), 0u);
    sdk->FireClosed();
    // Six seconds run past the 5 s reload delay, so delayed work still aimed at the destroyed
    // service would show up here.
    world.StepSeconds(6);
}

TEST_F(AdsServiceTest, EnvironmentKeyOverridesTheSceneAndNoKeyIsEverWritten) {
    constexpr const char* envKey = "ffffffffffffffffffffffffffffffffffffffffffffffff";
    // Has to be set before InitializeAsync, which reads the key. It is removed again once the key
    // has reached the SDK, because the environment is shared with the other tests in the process.
    setenv(MediationAdsService::kAppKeyVariable, envKey, 1);
    service->InitializeAsync();
    world.StepFrames(2);
    unsetenv(MediationAdsService::kAppKeyVariable);
    EXPECT_EQ(sdk->lastAppKey(), envKey);
    // The dump holds the component's reflected fields, which must not reveal the scene key. The
    // log is searched for both keys.
    std::string dump = Engine::Registry::Dump(*service).dump();
    EXPECT_EQ(dump.find(kKey), std::string::npos);
    for (const auto& m : log.Messages()) {
        EXPECT_EQ(m.find(kKey), std::string::npos);
        EXPECT_EQ(m.find(envKey), std::string::npos);
    }
}

// Events fired from eight threads at once while requests run: every field changes on the main
// thread only (the thread sanitizer runs this).
TEST_F(AdsServiceTest, EventsFromEightThreadsNeverRace) {
    InitOk();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                // Adding the thread number staggers the events: at k = 0, thread 0 reports a load
                // while thread 1 reports a close, so different handlers overlap.
                switch ((i + k) % 4) {
                    case 0:
                        sdk->FireLoaded();
                        break;
                    case 1:
                        sdk->FireClosed();
                        break;
                    case 2:
                        sdk->FireFailedToLoad();
                        break;
                    default:
                        sdk->FireExpired();
                        break;
                }
            }
        });
    std::vector<Engine::Task<void>> requests;
    for (int f = 0; f < 30; ++f) {
        requests.push_back(service->ShowInterstitialAsync());
        world.Step(kFrame);
    }
    for (auto& t : threads)
        t.join();
    // Twelve steps of one second outlast the 10 s load limit, and the close event in each round
    // ends an ad that is on screen. Between them, no request can still be open at the end.
    for (int s = 0; s < 12; ++s) {
        sdk->FireClosed();
        world.StepSeconds(1);
    }
    for (auto& t : requests)
        EXPECT_TRUE(t.IsCompleted());
}

// Scene buttons and input scripts reach the service by name: its async operations start
// fire-and-forget and its getters give their value.
TEST_F(AdsServiceTest, OperationsAndGettersAreCallableByName) {
    const Engine::ClassInfo* info = service->classInfo();
    // Goes through the method's reflection entry to get its value back as Json. The lookup result
    // is dereferenced directly, so the name has to exist.
    auto get = [&](const char* name) {
        return Engine::Registry::Call(*service, *info->FindMethod(name), {});
    };
    EXPECT_EQ(get("IsInitialized"), std::optional<Engine::Json>(false));
    // Calling an async operation by name only starts it; its outcome is seen through the SDK calls
    // and the getters after a step.
    EXPECT_TRUE(Engine::Registry::Call(*service, "InitializeAsync", {}));
    world.Step(kFrame);
    EXPECT_EQ(sdk->Count("Initialize"), 1);
    sdk->FireInitialized();
    world.Step(kFrame);
    EXPECT_EQ(get("IsInitialized"), std::optional<Engine::Json>(true));
    ReadyAd();
    EXPECT_EQ(get("IsInterstitialAvailable"), std::optional<Engine::Json>(true));
    EXPECT_TRUE(Engine::Registry::Call(*service, "ShowInterstitialAsync", {}));
    EXPECT_EQ(sdk->Count("Show"), 1);
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}
