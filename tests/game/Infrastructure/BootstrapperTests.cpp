#include "game/Infrastructure/Bootstrapper.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/SceneObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Validate.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/MediationAdsService.h"
#include "tests/game/SceneFlowFixture.h"

using Infrastructure::Bootstrapper;
using Meta::Ads::MediationAdsService;
using Meta::Ads::Services;

namespace {

struct BootTest : SceneFlowTest::Fixture {
    // Opens the boot scene, lets the SDK report success and waits for the first scene.
    Bootstrapper* BootToMenu() {
        // Callers get null when the boot scene does not load or the first scene load does not
        // start, and they stop there with an ASSERT. The checks in between are EXPECTs, which
        // report a failure but let the helper go on.
        if (!scenes.LoadNow("Boot")) return nullptr;
        auto* boot = world.FindFirst<Bootstrapper>();
        world.StepFrames(120);  // boot sets no limit of its own: it waits for the SDK
        EXPECT_EQ(sdk->Count("Initialize"), 1);
        EXPECT_EQ(sdk->lastAppKey(), SceneFlowTest::kKey);
        // After 120 frames without an answer no load may exist yet. That ties the load found
        // further down to the SDK's report and not to elapsed time.
        EXPECT_FALSE(boot->firstSceneLoad().valid());
        EXPECT_EQ(Active(), "Boot");
        sdk->FireInitialized();
        world.Step(SceneFlowTest::kFrame);
        EXPECT_TRUE(boot->firstSceneLoad().valid());
        if (!boot->firstSceneLoad().valid()) return nullptr;
        // Parsing is waited for here in wall time, so the frames counted by StepUntil are not used
        // up by it.
        boot->firstSceneLoad().WaitUntilParsed();
        EXPECT_TRUE(StepUntil([&] { return Active() == "Menu"; }));
        return boot;
    }
};

}  // namespace

// A normal boot leaves one service, reachable both through the static Services and through the
// controller, and ends on the scene with build index 1 without logging an error.
TEST_F(BootTest, RegistersTheServiceInitialisesAndOpensIndexOne) {
    Bootstrapper* boot = BootToMenu();
    ASSERT_NE(boot, nullptr);
    auto* service = world.FindFirst<MediationAdsService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Services::AdsService(), service);
    ASSERT_NE(Services::AdsController(), nullptr);
    EXPECT_EQ(Services::AdsController()->adsService(), service);
    // Both outlive the boot scene, as idle persistent objects.
    EXPECT_EQ(&boot->object().scene(), &world.persistentScene());
    EXPECT_EQ(&service->object().scene(), &world.persistentScene());
    EXPECT_EQ(world.activeScene().buildIndex(), 1);
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Menu"), 1);
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}

TEST_F(BootTest, ASecondBootSceneRemovesItsOwnObjectsAndChangesNothing) {
    ASSERT_NE(BootToMenu(), nullptr);
    // The survivors are remembered before the second boot scene loads. The lists below are
    // compared with these same objects, so replacing the old ones with new ones would fail as
    // well.
    Engine::ComponentRef<Bootstrapper> firstBoot(world.FindFirst<Bootstrapper>());
    Engine::ComponentRef<MediationAdsService> firstService(world.FindFirst<MediationAdsService>());
    ASSERT_TRUE(scenes.LoadNow("Boot"));
    // The search takes in inactive objects, so a duplicate that was merely switched off would
    // still be found.
    EXPECT_EQ(world.FindAll<Bootstrapper>(Engine::Include::Inactive),
              std::vector<Bootstrapper*>{firstBoot.get()});
    EXPECT_EQ(world.FindAll<MediationAdsService>(Engine::Include::Inactive),
              std::vector<MediationAdsService*>{firstService.get()});
    // Gives a wrongly surviving second boot time to initialise the SDK again or to open the menu;
    // the counts below must still be one.
    world.StepFrames(120);
    EXPECT_EQ(Services::AdsService(), firstService.get());
    EXPECT_EQ(sdk->Count("Initialize"), 1);
    EXPECT_EQ(Active(), "Boot");  // no second first-scene load
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Menu"), 1);
}

TEST_F(BootTest, WithoutAnAdServiceOneErrorAndTheAppStaysOnBoot) {
    ASSERT_TRUE(scenes.LoadNow("BootNoService"));
    auto* boot = world.FindFirst<Bootstrapper>();
    world.StepFrames(300);
    // The whole list of errors is compared. After 300 frames it must hold a single entry, so a
    // message repeated every frame would fail.
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              std::vector<std::string>{"[Bootstrapper] MediationAdsService is not assigned."});
    EXPECT_EQ(Services::AdsService(), nullptr);
    EXPECT_EQ(Services::AdsController(), nullptr);
    EXPECT_FALSE(boot->firstSceneLoad().valid());
    EXPECT_EQ(Active(), "BootNoService");
    EXPECT_TRUE(sdk->Calls().empty());
}

// An empty key fails the ads before the SDK is called, and that failure starts the first scene
// load just as success does. FireInitialized is not needed here: one frame is enough, and the
// player still gets to the menu without ads.
TEST_F(BootTest, WithAnEmptyKeyTheFirstSceneLoadStartsInTheFirstFrame) {
    ASSERT_TRUE(scenes.LoadNow("BootNoKey"));
    auto* boot = world.FindFirst<Bootstrapper>();
    world.Step(SceneFlowTest::kFrame);  // onFirstFrame: initialisation fails at once
    ASSERT_TRUE(boot->firstSceneLoad().valid());
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              std::vector<std::string>{
                  "[Ads] Android app key is empty. Assign it in the MediationAdsService configuration."});
    EXPECT_TRUE(sdk->Calls().empty());
    boot->firstSceneLoad().WaitUntilParsed();
    EXPECT_TRUE(StepUntil([&] { return Active() == "Menu"; }));
}

// `brevmoor validate` reports exactly the first-scene indexes the boot cannot open.
TEST_F(BootTest, ValidateReportsTheFirstSceneIndexesTheBootRefuses) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // copy.
    fs::path copy = fs::temp_directory_path() / ("brevmoor-boot-" + std::to_string(getpid()));
    fs::remove_all(copy);
    // The loop below overwrites Boot.json, so it works on a copy of the assets and leaves the
    // original folder alone.
    fs::copy(Engine::AssetFolder::Root(), copy, fs::copy_options::recursive);
    Engine::AssetFolder::SetRoot(copy.string());
    // The indexes sit on both sides of each limit. With 7 scenes the last valid index is 6, so 7
    // is the first one too high and -1 the first one too low.
    const std::pair<int, bool> cases[] = {{1, false}, {6, false}, {-1, true}, {7, true}};  // 7 scenes listed
    for (auto [index, refused] : cases) {
        SCOPED_TRACE(index);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the validator and the game read it.
        std::ofstream(copy / "scenes" / "Boot.json")
            << R"({ "objects": [ { "name": "Bootstrapper", "id": "bootstrapper", "components": [
                 { "type": "Bootstrapper", "_mediationAdsService": { "ref": "ads" }, "_sceneBuildIndexToLoad": )"
            << index << R"( } ] }, { "name": "MediationAdsService", "id": "ads", "components": [
                 { "type": "MediationAdsService", "_androidAppKey": ")"
            << SceneFlowTest::kKey << R"(" } ] } ] })";
        std::ostringstream out;
        int errors = Engine::Validator().Run({(copy / "scenes" / "Boot.json").string()}, out);
        EXPECT_EQ(errors, refused ? 1 : 0) << out.str();
        if (refused) {
            EXPECT_EQ(out.str(),
                      (copy / "scenes" / "Boot.json").string() +
                          ": objects[0].components[0]._sceneBuildIndexToLoad: no scene at index " +
                          std::to_string(index) +
                          " of the scene list (7 scenes), so the boot cannot open its first scene\n");
        }

        // The game itself, from the same file.
        Engine::World caseWorld;
        Engine::SceneManager caseScenes(caseWorld);
        ASSERT_TRUE(caseScenes.LoadSceneList());
        // The cases boot one after another in the same process, so what an earlier boot left
        // behind at process level is cleared before the next one.
        Infrastructure::Bootstrapper::ResetProcessStateForTests();
        // Drops the messages of earlier cases, so the count below belongs to this index alone.
        log.Clear();
        ASSERT_TRUE(caseScenes.LoadNow("Boot"));
        auto* boot = caseWorld.FindFirst<Bootstrapper>();
        caseWorld.Step(SceneFlowTest::kFrame);
        sdk->FireInitialized();
        caseWorld.Step(SceneFlowTest::kFrame);
        // A load object exists even for a refused index. The refusal shows in the log and in the
        // active scene, which are checked after the loop.
        ASSERT_TRUE(boot->firstSceneLoad().valid());
        boot->firstSceneLoad().WaitUntilParsed();
        // A refused index leaves Boot active, so those cases run through all 600 frames. The
        // others stop as soon as the scene changes.
        for (int i = 0; i < 600 && caseWorld.activeScene().name() == "Boot"; ++i)
            caseWorld.Step(SceneFlowTest::kFrame);
        EXPECT_EQ(log.Count("[SceneManager] No scene at index"), refused ? 1 : 0);
        EXPECT_EQ(caseWorld.activeScene().name() != "Boot", !refused);
        // The service and controller belong to this case's boot, and its world ends with the
        // iteration. Clearing the static pointers keeps them from outliving that world.
        Meta::Ads::Services::SetAdsService(nullptr);
        Meta::Ads::Services::SetAdsController(nullptr);
    }
    fs::remove_all(copy);
}

// A language manager in the boot scene reads its files while the ads start: the first scene is
// loaded at once but goes live only once the manager has read every file, so its labels never
// look their texts up too early.
TEST_F(BootTest, TheFirstSceneWaitsForTheBootScenesLanguageManager) {
    // Twelve languages whose files are missing: each read still takes a frame of its own.
    std::string codes;
    // Builds the list "x0", "x1" up to "x11" for the scene text below. No files exist for these
    // codes, so each one ends in a logged failure.
    for (int i = 0; i < 12; ++i)
        codes += std::string(i ? ", " : "") + "\"x" + std::to_string(i) + "\"";
    const std::string text = R"({ "objects": [
      { "name": "Bootstrapper", "id": "bootstrapper", "components": [
        { "type": "Bootstrapper", "_mediationAdsService": { "ref": "ads" } } ] },
      { "name": "MediationAdsService", "id": "ads", "components": [
        { "type": "MediationAdsService", "_androidAppKey": ")" +
                             std::string(SceneFlowTest::kKey) +
                             R"(" } ] },
      { "name": "Localization", "components": [
        { "type": "LocalizationManager", "supportedLanguages": [)" +
                             codes + "] } ] } ] }";
    auto result = Engine::BuildSceneFromText(world, text, "BootWithLanguages.json", "BootWithLanguages", 0);
    ASSERT_TRUE(result.ok()) << result.errors[0].ToString();
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);
    auto* languages = Brevmoor::Localization::LocalizationManager::Instance();
    ASSERT_NE(languages, nullptr);
    auto* boot = world.FindFirst<Bootstrapper>();
    world.Step(SceneFlowTest::kFrame);
    sdk->FireInitialized();
    bool heldWhileReading = false;
    // File reads take wall time and frames here take none: the bound is ten seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Active() != "Menu" && std::chrono::steady_clock::now() < end) {
        // Progress of at least 0.9 with the menu not yet active means the scene is ready and
        // waiting to go live. Seeing that while languages are still loading shows that the manager
        // is what holds it back.
        if (boot->firstSceneLoad().valid() && boot->firstSceneLoad().progress() >= 0.9f &&
            languages->IsLoading())
            heldWhileReading = true;
        world.Step(SceneFlowTest::kFrame);
        // Offers the processor to other threads, since the frames here take almost no time and the
        // file reads need some.
        std::this_thread::yield();
    }
    ASSERT_EQ(Active(), "Menu");
    EXPECT_FALSE(languages->IsLoading()) << "activated before the files were read";
    // x11 is the last of the twelve codes, so its failure message shows that the reading got to
    // the end of the list.
    EXPECT_EQ(log.Count("Failed to load localization file: Localization/x11.json"), 1);
    EXPECT_TRUE(heldWhileReading) << "the scene was ready before the files: its gate stayed shut";
}
