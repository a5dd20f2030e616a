#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/ads/OffSdk.h"
#include "engine/ads/SandboxAttachment.h"
#include "engine/ads/SandboxSdk.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "tests/Platform.h"
#include "tests/TestPaths.h"

using namespace Engine::Ads;

namespace {

// Records every event of an SDK with the delivery time it came in and the thread it came on.
struct Recorder {
    // Guards pending and onMainThread, which the handlers write on the SDK's thread while the test
    // reads pending on its own.
    std::mutex mutex;
    // Names that have arrived but have no time yet. StepTo moves them to events as "name@time";
    // tests that step a World read them here unstamped.
    std::vector<std::string> pending;
    std::vector<std::string> events;
    bool onMainThread = false;
    // Taken when the recorder is built, so it must be built on the thread that runs the test.
    std::thread::id main = std::this_thread::get_id();

    // Subscribe before calling the SDK, or early events are missed. The handlers keep a pointer to
    // this object, so it must stay where it is.
    explicit Recorder(MediationSdk& sdk) {
        auto add = [this](std::string name) {
            std::lock_guard lock(mutex);
            if (std::this_thread::get_id() == main) onMainThread = true;
            pending.push_back(std::move(name));
        };
        // Joins the errors to the name, so two of them read as "init!no network!bad region" and
        // their order is checked too.
        sdk.initializationFinished.Subscribe([add](MediationSdk&, const InitializationFinishedArgs& e) {
            std::string text = "init";
            if (e.errors)
                for (auto& err : *e.errors)
                    text += "!" + err;
            add(text);
        });
        sdk.interstitialLoaded.Subscribe([add](MediationSdk&, const InterstitialLoadedArgs& e) {
            add(e.isPrecache ? "loaded(precache)" : "loaded");
        });
        sdk.interstitialFailedToLoad.Subscribe(
            [add](MediationSdk&, const AdEventArgs&) { add("failedToLoad"); });
        sdk.interstitialShowFailed.Subscribe([add](MediationSdk&, const AdEventArgs&) { add("showFailed"); });
        sdk.interstitialShown.Subscribe([add](MediationSdk&, const AdEventArgs&) { add("shown"); });
        sdk.interstitialClosed.Subscribe([add](MediationSdk&, const AdEventArgs&) { add("closed"); });
        sdk.interstitialExpired.Subscribe([add](MediationSdk&, const AdEventArgs&) { add("expired"); });
    }
    // Delivers at each step up to `to` and stamps what arrived with the step's time.
    void StepTo(SandboxSdk& sdk, double& now, double to, double dt = 0.1) {
        // Ten additions of 0.1 end slightly below 1.0. The small margin keeps that from costing an
        // eleventh step, which would carry the same stamp.
        while (now < to - 1e-9) {
            now = std::min(to, now + dt);
            sdk.DeliverDue(now);
            // Locked only after DeliverDue, because the handlers need the same mutex on their own
            // thread. The stamps are right only if the events of this step have arrived by the
            // time DeliverDue returns.
            std::lock_guard lock(mutex);
            std::ostringstream t;
            t.precision(1);
            t << std::fixed << now;
            for (auto& p : pending)
                events.push_back(p + "@" + t.str());
            pending.clear();
        }
    }
};

// Takes chance out of the timing: each load is filled, takes exactly 2 seconds and is no precache.
// Tests that want an expiry or a failure set it on top of this.
SandboxConfig Quiet() {
    SandboxConfig c;
    c.initDelaySeconds = 1;
    c.fillRate = 1;
    c.loadLatencyMinSeconds = c.loadLatencyMaxSeconds = 2;
    c.precacheShare = 0;
    c.expirySeconds = 0;
    c.closeButtonDelaySeconds = 3;
    return c;
}

}  // namespace

TEST(SandboxSdk, RaisesEventsOnItsOwnThreadAtTheirGameTime) {
    SandboxConfig c = Quiet();
    c.expirySeconds = 10;
    SandboxSdk sdk(c);
    Recorder rec(sdk);
    double now = 0;
    sdk.Cache(AdType::Interstitial);  // before initialisation: fails at once
    sdk.Initialize("key", AdType::Interstitial);
    rec.StepTo(sdk, now, 1.0);
    EXPECT_FALSE(sdk.IsLoaded(AdType::Interstitial));
    sdk.Cache(AdType::Interstitial);
    sdk.Cache(AdType::Interstitial);  // joins the load under way
    rec.StepTo(sdk, now, 3.0);
    EXPECT_TRUE(sdk.IsLoaded(AdType::Interstitial));
    EXPECT_TRUE(sdk.CanShow(AdType::Interstitial, "default"));
    EXPECT_FALSE(sdk.CanShow(AdType::Interstitial, "level_end"));
    rec.StepTo(sdk, now, 13.0);
    EXPECT_FALSE(sdk.IsLoaded(AdType::Interstitial));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"failedToLoad@0.1", "init@1.0", "loaded@3.0", "expired@13.0"}));
    // Its own thread; without threads (and here without a World) the main thread's, at once.
    EXPECT_EQ(rec.onMainThread, !Engine::kHasThreads);
}

TEST(SandboxSdk, InitialisationErrorsAndEmptyKeyAreReported) {
    SandboxConfig c = Quiet();
    c.initErrors = {"no network", "bad region"};
    SandboxSdk sdk(c);
    Recorder rec(sdk);
    double now = 0;
    // A key of blanks counts as empty, and its error follows the two configured ones.
    sdk.Initialize("  ", AdType::Interstitial);
    rec.StepTo(sdk, now, 1.0);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"init!no network!bad region!application key is empty@1.0"}));
    // After a failed initialisation a request still gets an answer, at the next delivery and
    // without the load latency.
    sdk.Cache(AdType::Interstitial);
    rec.StepTo(sdk, now, 1.1);
    EXPECT_EQ(rec.events.back(), "failedToLoad@1.1");
}

// Closed by a tap on its close button, by the back key (Escape) once the button shows, or by
// itself; the cursor is free for the button while it is up and locked again after.
TEST(SandboxSdk, ShowPausesTheWorldUntilTheCloseButtonEscapeOrAutoClose) {
    enum class Close { Button, Escape, Auto };
    const std::pair<const char*, Close> cases[] = {
        {"close button", Close::Button}, {"escape", Close::Escape}, {"auto close", Close::Auto}};
    for (const auto& [name, how] : cases) {
        SCOPED_TRACE(name);
        const bool autoClose = how == Close::Auto;
        Engine::World world;
        Engine::Input::LockCursor(true);  // the game's, as while playing
        std::vector<bool> pauses;
        SetPauseListener([&](bool paused) { pauses.push_back(paused); });
        // A game canvas with a full-screen button, which the ad must cover.
        Engine::SceneObject& game = world.CreateObject("GameCanvas");
        game.AddComponent<Engine::Canvas>()->sortOrder = 100;
        Engine::SceneObject& gameButton = world.CreateObject("GameButton", &game.transform());
        gameButton.AddComponent<Engine::UiRect>()->SetAnchors({0, 0}, {1, 1});
        gameButton.AddComponent<Engine::Image>();
        gameButton.AddComponent<Engine::Button>();

        SandboxConfig c = Quiet();
        if (autoClose) c.autoCloseSeconds = 5;
        SandboxSdk sdk(c);
        Recorder rec(sdk);
        sdk.Initialize("key", AdType::Interstitial);  // attaches to the World's frame
        world.StepSeconds(1.0);
        sdk.Cache(AdType::Interstitial);
        world.StepSeconds(2.5);
        ASSERT_TRUE(sdk.IsLoaded(AdType::Interstitial));
        EXPECT_EQ(sdk.view().root(), nullptr);
        EXPECT_FALSE(sdk.Show(AdType::Interstitial) == false);
        EXPECT_TRUE(world.paused());
        EXPECT_EQ(pauses, std::vector<bool>{true});
        EXPECT_TRUE(Engine::Audio::IsPaused());
        EXPECT_FALSE(sdk.IsLoaded(AdType::Interstitial));
        EXPECT_FALSE(sdk.CanShow(AdType::Interstitial, "default"));

        // The overlay: in the persistent scene, labelled, on top of every canvas and every tap.
        Engine::SceneObject* root = sdk.view().root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(&root->scene(), &world.persistentScene());
        EXPECT_EQ(root->GetComponent<Engine::Canvas>()->sortOrder, SandboxOverlay::kSortOrder);
        bool labelled = false;
        for (auto* label : root->GetComponentsInChildren<Engine::TextLabel>(true))
            labelled = labelled || label->GetText() == SandboxOverlay::kLabel;
        EXPECT_TRUE(labelled);
        Engine::UiHit hit = Engine::EventSystem::For(world)->Raycast({640.f, 360.f});
        EXPECT_EQ(hit.canvas, root->GetComponent<Engine::Canvas>());
        Engine::Button* close = nullptr;
        for (auto* b : root->GetComponentsInChildren<Engine::Button>(true))
            close = b;
        ASSERT_NE(close, nullptr);
        EXPECT_FALSE(close->object().activeInHierarchy());
        EXPECT_FALSE(Engine::Input::cursorLocked()) << "the close button is clicked with the cursor";
        EXPECT_TRUE(Engine::Input::cursorVisible());

        auto pressEscape = [&] {
            Engine::Input::InjectKey(SandboxSdk::kBackKey, true);
            world.StepFrames(1);
            Engine::Input::InjectKey(SandboxSdk::kBackKey, false);
        };
        double pausedAt = world.time();
        world.StepFrames(60);  // one overlay second: no close button yet
        EXPECT_FALSE(sdk.overlay().closeButtonVisible);
        EXPECT_FALSE(close->object().activeInHierarchy());
        EXPECT_FALSE(sdk.TapClose());
        pressEscape();
        EXPECT_TRUE(sdk.overlay().showing) << "no way out before the button shows";
        world.StepFrames(150);  // 3.5 s on the overlay clock
        EXPECT_TRUE(sdk.overlay().closeButtonVisible);
        EXPECT_TRUE(close->object().activeInHierarchy());
        EXPECT_EQ(world.time(), pausedAt);  // game time stood still
        if (how == Close::Button) {
            close->Click();  // the player's tap
        } else if (how == Close::Escape) {
            Engine::Input::InjectKey(SandboxSdk::kBackKey, true);
            world.StepFrames(1);
            EXPECT_FALSE(Engine::Input::GetKeyDown(SandboxSdk::kBackKey))
                << "taken, so nothing else reads it";
            Engine::Input::InjectKey(SandboxSdk::kBackKey, false);
        } else {
            EXPECT_TRUE(sdk.overlay().showing);
            world.StepFrames(91);  // past 5 s of overlay time
        }
        EXPECT_FALSE(sdk.overlay().showing);
        EXPECT_FALSE(world.paused());
        EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
        EXPECT_FALSE(Engine::Audio::IsPaused());
        EXPECT_EQ(sdk.view().root(), nullptr);
        EXPECT_EQ(world.FindObject(SandboxOverlay::kRootName, Engine::Include::Inactive), nullptr);
        EXPECT_TRUE(Engine::Input::cursorLocked()) << "the game's lock is back with the game";
        world.StepFrames(1);
        EXPECT_EQ(Engine::EventSystem::For(world)->Raycast({640.f, 360.f}).rect,
                  gameButton.GetComponent<Engine::UiRect>());
        std::lock_guard lock(rec.mutex);
        EXPECT_EQ(rec.pending, (std::vector<std::string>{"init", "loaded", "shown", "closed"}));
        SetPauseListener(nullptr);
    }
}

// An SDK with an ad on screen in `world` (initialised, loaded, shown).
void ShowAnAd(SandboxSdk& sdk, Engine::World& world) {
    // With the Quiet settings, 1 second completes initialisation and 2.5 seconds cover the load.
    // The helper's assertions leave only the helper, not the test that called it.
    sdk.Initialize("key", AdType::Interstitial);
    world.StepSeconds(1.0);
    sdk.Cache(AdType::Interstitial);
    world.StepSeconds(2.5);
    ASSERT_TRUE(sdk.IsLoaded(AdType::Interstitial));
    ASSERT_TRUE(sdk.Show(AdType::Interstitial));
    ASSERT_TRUE(world.paused());
    ASSERT_NE(sdk.view().root(), nullptr);
}

TEST(SandboxSdk, RidesOnTheWorldsSlotAndLetsGoWhicheverGoesFirst) {
    {
        SCOPED_TRACE("the World goes first, with the ad on screen");
        // The SDK is declared outside the World's block, so the World is destroyed first while the
        // ad is still showing.
        SandboxSdk sdk(Quiet());
        {
            Engine::World world;
            ShowAnAd(sdk, world);
            ASSERT_NE(SandboxAttachment::For(world), nullptr);
            EXPECT_EQ(&SandboxAttachment::For(world)->sdk(), &sdk);
            EXPECT_EQ(sdk.attachedWorld(), &world);
            EXPECT_TRUE(Engine::Audio::IsPaused());
        }
        EXPECT_EQ(sdk.attachedWorld(), nullptr);
        EXPECT_FALSE(sdk.overlay().showing) << "the ad ended with its World";
        EXPECT_FALSE(Engine::Audio::IsPaused());
        // An SDK that has lost its World is not finished: its next Cache call attaches it to the
        // new one, and the load then completes on that World's frames.
        Engine::World next;
        sdk.Cache(AdType::Interstitial);  // rides on the next World's frame from here
        EXPECT_EQ(sdk.attachedWorld(), &next);
        next.StepSeconds(2.5);
        EXPECT_TRUE(sdk.IsLoaded(AdType::Interstitial));
    }
    {
        SCOPED_TRACE("the SDK goes first, with the ad on screen");
        Engine::World world;
        // Held by pointer so that it can be destroyed on its own while the World lives on.
        auto sdk = std::make_unique<SandboxSdk>(Quiet());
        ShowAnAd(*sdk, world);
        sdk.reset();
        EXPECT_EQ(SandboxAttachment::For(world), nullptr);
        EXPECT_FALSE(world.paused());
        EXPECT_FALSE(Engine::Audio::IsPaused());
        EXPECT_EQ(world.FindObject(SandboxOverlay::kRootName, Engine::Include::Inactive), nullptr);
        world.StepFrames(3);  // nothing is left on the frame that would reach the SDK
    }
    {
        SCOPED_TRACE("a second SDK takes the World over");
        Engine::World world;
        SandboxSdk first(Quiet()), second(Quiet());
        // SetTesting is enough to attach an SDK. A World has one slot, so the last SDK to call
        // takes it and the other loses its World.
        first.SetTesting(true);
        second.SetTesting(true);
        EXPECT_EQ(&SandboxAttachment::For(world)->sdk(), &second);
        EXPECT_EQ(first.attachedWorld(), nullptr);
        // The SDK that was pushed out can take the slot back in the same way.
        first.SetTesting(true);
        EXPECT_EQ(&SandboxAttachment::For(world)->sdk(), &first);
        EXPECT_EQ(second.attachedWorld(), nullptr);
    }
}

TEST(SandboxSdk, FramesWithNothingDueCostNoRoundTripToTheWorker) {
    Engine::World world;
    SandboxSdk sdk(Quiet());
    Recorder rec(sdk);
    // Returns a copy made under the lock, so the comparison does not race with a handler.
    auto arrived = [&] {
        std::lock_guard lock(rec.mutex);
        return rec.pending;
    };
    sdk.Initialize("key", AdType::Interstitial);  // due at 1.0
    // At 60 frames a second, 59 frames stop just short of the event due at 1.0, so the worker must
    // not have been asked yet.
    world.StepFrames(59);
    EXPECT_EQ(sdk.deliveryRoundTrips(), 0);
    EXPECT_TRUE(arrived().empty());
    world.StepFrames(1);
    EXPECT_EQ(arrived(), std::vector<std::string>{"init"}) << "delivered in the frame that reached 1.0";
    EXPECT_EQ(sdk.deliveryRoundTrips(), 1);
    // Ten idle seconds must leave the count unchanged.
    world.StepFrames(600);
    EXPECT_EQ(sdk.deliveryRoundTrips(), 1);
    sdk.Cache(AdType::Interstitial);  // due 2 s later
    world.StepSeconds(3);
    EXPECT_EQ(arrived(), (std::vector<std::string>{"init", "loaded"}));
    // One trip for the initialisation and one for the load; the other frames add none.
    EXPECT_EQ(sdk.deliveryRoundTrips(), 2);
}

TEST(SandboxSdk, ShowWithNothingHeldOrFailingStillGivesAnOutcome) {
    SandboxConfig c = Quiet();
    // Makes every show fail, even with an ad loaded.
    c.showFailureRate = 1;
    SandboxSdk sdk(c);
    Recorder rec(sdk);
    double now = 0;
    // Show returns false here, and the showFailed event still follows at the first delivery, so a
    // caller that waits for an event is not left hanging.
    EXPECT_FALSE(sdk.Show(AdType::Interstitial));
    sdk.Initialize("key", AdType::Interstitial);
    rec.StepTo(sdk, now, 1.0);
    sdk.Cache(AdType::Interstitial);
    rec.StepTo(sdk, now, 3.0);
    // The ad did load at 3.0, so this failure comes from the configured rate and not from a lack
    // of an ad.
    EXPECT_FALSE(sdk.Show(AdType::Interstitial));
    rec.StepTo(sdk, now, 3.1);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"showFailed@0.1", "init@1.0", "loaded@3.0", "showFailed@3.1"}));
    EXPECT_FALSE(sdk.overlay().showing);
}

TEST(SandboxSdk, SameSeedSameRun) {
    // Everything is built anew inside the lambda, so the seed is the only thing that differs
    // between runs.
    auto run = [](unsigned seed) {
        SandboxConfig c;
        c.seed = seed;
        c.fillRate = 0.5;
        c.precacheShare = 0.3;
        c.initDelaySeconds = 0.5;
        c.loadLatencyMinSeconds = 0.2;
        c.loadLatencyMaxSeconds = 3;
        SandboxSdk sdk(c);
        Recorder rec(sdk);
        double now = 0;
        sdk.Initialize("key", AdType::Interstitial);
        for (int i = 0; i < 20; ++i) {
            sdk.Cache(AdType::Interstitial);
            // 3.5 seconds is longer than the longest latency of 3, so a load is over before the
            // next Cache call and cannot be joined by it.
            rec.StepTo(sdk, now, now + 3.5);
        }
        return rec.events;
    };
    auto a = run(42);
    EXPECT_EQ(a, run(42));
    // Without this check, an SDK that ignored its seed would pass the comparison above.
    EXPECT_NE(a, run(43));
    // Both outcomes must occur, or equal lists would say little about the random choices.
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](auto& e) { return e.starts_with("loaded"); }), 0);
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](auto& e) { return e.starts_with("failedToLoad"); }), 0);
}

TEST(SandboxSdk, CreateSdkModes) {
    // The cast gives null when CreateSdk returns another kind of SDK, and the assertion below then
    // stops the test before the pointer is used.
    auto fail = std::dynamic_pointer_cast<SandboxSdk>(
        CreateSdk({.mode = SdkMode::Fail, .assetDir = "", .headless = true, .seed = 5u}));
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->config().fillRate, 0);
    EXPECT_EQ(fail->config().seed, 5u);
    EXPECT_TRUE(fail->config().autoCloseSeconds.has_value());  // headless closes by itself
    // Default options also give the sandbox SDK, but without the automatic close that the headless
    // one above has.
    EXPECT_FALSE(std::dynamic_pointer_cast<SandboxSdk>(CreateSdk(SdkOptions{}))
                     ->config()
                     .autoCloseSeconds.has_value());

    auto off = CreateSdk({.mode = SdkMode::Off, .assetDir = "", .headless = false, .seed = {}});
    ASSERT_TRUE(std::dynamic_pointer_cast<OffSdk>(off));
    std::vector<std::string> errors;
    // Subscribed before Initialize because the errors are read straight after that call, with no
    // clock step between.
    off->initializationFinished.Subscribe(
        [&](MediationSdk&, const InitializationFinishedArgs& e) { errors = e.errors.value_or(errors); });
    off->Initialize("key", AdType::Interstitial);
    EXPECT_EQ(errors, std::vector<std::string>{OffSdk::kReason});

    EXPECT_EQ(ParseSdkMode("fail"), SdkMode::Fail);
    // An unrecognised name gives no value instead of falling back to some mode.
    EXPECT_EQ(ParseSdkMode("Sandbox"), std::nullopt);
}

TEST(SandboxSdk, ShippedSettingsParse) {
    auto r = LoadSandboxConfig(Tests::SourceDir() + "/assets");
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_GT(r.config.fillRate, 0);
    EXPECT_NE(r.config.seed, SandboxConfig{}.seed) << "the shipped file was read";
}
