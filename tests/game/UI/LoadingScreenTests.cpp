/*
 * Drives a loading screen frame by frame in a simulated world, with a scripted ad SDK whose loaded
 * and closed events fire only when a test calls for them. Every test begins in the Menu scene with
 * an initialised ad service and a registered controller, requests a scene, then watches the panel,
 * the SDK's Show count and the active scene's name. WaitUntilParsed always follows the request, so
 * the frames stepped after it are not spent waiting for parsing.
 */
#include "game/UI/LoadingScreen.h"

#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Meta/Ads/MediationAdsService.h"
#include "tests/game/SceneFlowFixture.h"

using Brevmoor::UI::LoadingScreen;
using Meta::Ads::MediationAdsService;
using Meta::Ads::Services;
using SceneFlowTest::kFrame;

namespace {

struct LoadingTest : SceneFlowTest::Fixture {
    // A checked reference, because the gate test still asks for the screen after frames that may
    // have replaced its scene. The two raw pointers below have no such check and are fetched again
    // by OpenMenu.
    Engine::ComponentRef<LoadingScreen> screen;
    Engine::FadeGroup* panel = nullptr;
    Engine::TextLabel* dots = nullptr;

    void SetUp() override {
        Fixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        // The ad service as boot leaves it: persistent, registered, initialised.
        auto* service =
            world.CreateObjectIn(world.persistentScene(), "Ads").AddComponent<MediationAdsService>();
        service->_androidAppKey.value = SceneFlowTest::kKey;
        Services::SetAdsService(service);
        Services::SetAdsController(std::make_shared<Meta::Ads::AdsController>(service));
        auto init = service->InitializeAsync();
        world.Step(kFrame);
        sdk->FireInitialized();
        world.Step(kFrame);
        ASSERT_TRUE(service->IsInitialized());
        OpenMenu();
    }
    void OpenMenu() {
        ASSERT_TRUE(scenes.LoadNow("Menu"));
        world.Step(kFrame);
        screen = world.FindFirst<LoadingScreen>(Engine::Include::Inactive);
        ASSERT_TRUE(screen);
        panel = world.FindFirst<Engine::FadeGroup>(Engine::Include::Inactive);
        dots = world.FindFirst<Engine::TextLabel>(Engine::Include::Inactive);
        ASSERT_TRUE(panel && dots);
    }
    void ReadyAd() {
        sdk->FireLoaded();
        world.Step(kFrame);
    }
    // Both comparisons are exact, so a half-faded panel, active with alpha 0.5, counts as neither
    // shown nor hidden.
    bool PanelShown() const { return panel->object().activeSelf() && panel->alpha == 1.f; }
    bool PanelHidden() const { return !panel->object().activeSelf() && panel->alpha == 0.f; }
};

}  // namespace

TEST_F(LoadingTest, ASceneFasterThanTheAdIsActivatedOnlyAfterTheAdCloses) {
    EXPECT_TRUE(PanelHidden());  // hidden at the first frame, whatever the scene said
    ReadyAd();
    screen->LoadScene("Level");
    // No frame has run since LoadScene, so the ad and the panel must both appear inside the call
    // itself.
    EXPECT_EQ(sdk->Count("Show"), 1);  // over the loading screen, while the scene loads
    EXPECT_TRUE(PanelShown());
    screen->currentLoad().WaitUntilParsed();

    // Frames of 1/64 s make the half-second steps exact; 2.25 s show one cycle and the next first dot.
    std::vector<std::pair<double, std::string>> seen{{0.0, dots->GetText()}};
    double start = world.time();
    // 32 frames make 0.5 s, so changes can be compared with exact doubles. Stopping at 2.25 s
    // keeps the change due at 2.5 s out of the list.
    while (world.time() - start < 2.25) {
        world.Step(1.f / 64);
        if (dots->GetText() != seen.back().second) seen.push_back({world.time() - start, dots->GetText()});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<double, std::string>>{
                        {0.0, "."}, {0.5, ".."}, {1.0, "..."}, {1.5, ""}, {2.0, "."}}));
    EXPECT_GE(screen->loadProgress(), 0.9f);
    EXPECT_EQ(Active(), "Menu");  // loaded long ago, held at the gate for the ad

    sdk->FireClosed();
    world.Step(kFrame);
    EXPECT_EQ(Active(), "Level");
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Level"), 1);
}

TEST_F(LoadingTest, WithTheAdOverEarlyOrNoControllerActivationFollowsTheGateAtOnce) {
    struct Case {
        const char* name;
        bool controller;
    };
    const Case cases[] = {{"ad closed before the scene reaches 0.9", true}, {"no ad controller", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended in Level, so the menu is loaded afresh and the three pointers
        // renewed.
        OpenMenu();
        log.Clear();
        sdk->ClearCalls();
        if (c.controller) {
            ReadyAd();
        } else {
            // SetUp alone registers a controller and nothing here restores it, so this case has to
            // stay last.
            Services::SetAdsController(nullptr);
        }
        screen->LoadScene("Level");
        EXPECT_EQ(sdk->Count("Show"), c.controller ? 1 : 0);
        // Proves that the close event below really comes before the gate.
        EXPECT_LT(screen->loadProgress(), 0.9f);
        if (c.controller) sdk->FireClosed();
        screen->currentLoad().WaitUntilParsed();
        int gateFrame = -1, activeFrame = -1;
        for (int frame = 0; frame < 600 && activeFrame < 0; ++frame) {
            world.Step(kFrame);
            if (gateFrame < 0 && screen && screen->loadProgress() >= 0.9f) gateFrame = frame;
            if (Active() == "Level") activeFrame = frame;
        }
        // Without this check a gate never seen would pass for activation at frame 0, since -1 + 1
        // is 0.
        ASSERT_GE(gateFrame, 0);
        EXPECT_EQ(activeFrame, gateFrame + 1);
        EXPECT_EQ(log.Count("[LoadingScreen] No ad controller registered"), c.controller ? 0 : 1);
        EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
    }
}

TEST_F(LoadingTest, ASecondLoadSceneDuringALoadIsDropped) {
    ReadyAd();
    screen->LoadScene("Level");
    screen->LoadScene("Other");
    EXPECT_EQ(sdk->Count("Show"), 1);
    sdk->FireClosed();
    screen->currentLoad().WaitUntilParsed();
    ASSERT_TRUE(StepUntil([&] { return Active() == "Level"; }));
    // Leaves time for a request that was queued rather than dropped to show itself by activating
    // Other.
    world.StepFrames(60);
    EXPECT_EQ(Active(), "Level");
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Other"), 0);
}

TEST_F(LoadingTest, AnUnknownSceneIsNamedAndTheScreenReturnsToIdle) {
    screen->LoadScene("Nowhere");
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              std::vector<std::string>{"[LoadingScreen] Scene 'Nowhere' is not in the scene list."});
    EXPECT_TRUE(PanelHidden());
    EXPECT_EQ(sdk->Count("Show"), 0);
    world.StepFrames(60);
    EXPECT_EQ(Active(), "Menu");

    // Idle again: the next request is carried out.
    ReadyAd();
    screen->LoadScene("Level");
    EXPECT_TRUE(PanelShown());
    sdk->FireClosed();
    screen->currentLoad().WaitUntilParsed();
    EXPECT_TRUE(StepUntil([&] { return Active() == "Level"; }));
}
