#include "game/Gameplay/GameReset.h"

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Debug/DebugCanvas.h"
#include "game/Infrastructure/Bootstrapper.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/MediationAdsService.h"
#include "game/UI/LoadingScreen.h"
#include "game/UI/TaskSystem.h"
#include "tests/game/ResetFlowFixture.h"

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;
using Brevmoor::Gameplay::GameReset;
using Brevmoor::Localization::LocalizationManager;
using Brevmoor::UI::TaskSystem;
using Meta::Ads::MediationAdsService;
using Meta::Ads::Services;
using ResetFlowTest::kFrame;

namespace {

// Compared line by line, so the order counts, and so does the object name after the colon: the
// singletons a test sets up must bear these names.
const std::vector<std::string> kResetLines = {
    "[GameReset] Уничтожаю все постоянные объекты...",
    "[GameReset] Уничтожаю TaskSystem: Tasks",
    "[GameReset] Уничтожаю LocalizationManager: Localization",
    "[GameReset] Уничтожаю AmbientSoundController: Weather",
    "[GameReset] Уничтожаю LayeredSoundController: Layers",
};
// Kept apart because the lines of swept leftovers come between the singletons and this closing
// line.
const std::string kResetDone = "[GameReset] Все постоянные объекты уничтожены";

std::vector<std::string> ResetLines(const Engine::LogCapture& log) {
    std::vector<std::string> out;
    // rfind with start 0 looks only at the beginning of the message, so it tests for the prefix.
    for (const auto& m : log.Messages())
        if (m.rfind("[GameReset]", 0) == 0) out.push_back(m);
    return out;
}

// Counts inactive ones too, so a switched-off duplicate does not go unseen.
template <class T>
size_t Count(Engine::World& w) {
    return w.FindAll<T>(Engine::Include::Inactive).size();
}

struct GameResetTest : ResetFlowTest::Fixture {
    /// The four singletons as a game scene leaves them: persistent, the sounds playing, a task set.
    /// In the current World (table rows run in a World of their own).
    void MakeSingletons() {
        Engine::World& w = *Engine::World::Current();
        // Created inactive, so that a component can be set up before it wakes: supportedLanguages
        // is filled in before the localization manager's object is activated.
        auto make = [&](const char* name) -> Engine::SceneObject& {
            auto& o = w.CreateObject(name);
            o.SetActive(false);
            return o;
        };
        auto& tasks = make("Tasks");
        tasks.AddComponent<TaskSystem>();
        auto& loc = make("Localization");
        loc.AddComponent<LocalizationManager>()->supportedLanguages = {"en"};
        make("Weather").AddComponent<AmbientSoundController>();
        make("Layers").AddComponent<LayeredSoundController>();
        // Weather and Layers are not yet active here, so the lookup has to include inactive
        // objects.
        for (auto* o : {&tasks, &loc, w.FindObject("Weather", Engine::Include::Inactive),
                        w.FindObject("Layers", Engine::Include::Inactive)})
            o->SetActive(true);
        TaskSystem::Instance()->SetTask("Find the flashlight");
        AmbientSoundController::Instance()->StartAmbientSounds();
        LayeredSoundController::Instance()->StartLayeredSounds();
    }
    /// The ad service as boot leaves it: persistent, registered, initialised.
    MediationAdsService* MakeAdService() {
        auto* service =
            world.CreateObjectIn(world.persistentScene(), "Ads").AddComponent<MediationAdsService>();
        service->_androidAppKey.value = SceneFlowTest::kKey;
        Services::SetAdsService(service);
        Services::SetAdsController(std::make_shared<Meta::Ads::AdsController>(service));
        // The answer of the SDK is given by hand: one step lets the start run, FireInitialized
        // answers, and the second step takes the answer in.
        auto init = service->InitializeAsync();
        world.Step(kFrame);
        sdk->FireInitialized();
        world.Step(kFrame);
        // EXPECT, because GoogleTest's ASSERT macros need a function returning void.
        EXPECT_TRUE(service->IsInitialized());
        return service;
    }
};

// From the game back to the menu and into a new game: the menu's reset sits after its
// LocalizationManager in the hierarchy and still acts first; the ad service lives on.
TEST_F(GameResetTest, BackToTheMenuAndANewGameLeaveEverySingletonOnceAndAdsStillShown) {
    ASSERT_TRUE(scenes.LoadNow("Boot"));
    world.StepFrames(3);
    sdk->FireInitialized();
    ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }));
    // References rather than pointers: they turn false once the component is destroyed, so they
    // can be tested after the reset.
    Engine::ComponentRef<MediationAdsService> service(world.FindFirst<MediationAdsService>());
    ASSERT_TRUE(service);
    Engine::ComponentRef<LocalizationManager> menuLocalization(LocalizationManager::Instance());
    ASSERT_TRUE(menuLocalization);

    // Loads an ad, starts the game, waits until an ad has been shown and the scene exists, and
    // closes the ad, after which the game becomes active. An ASSERT failing in here leaves only
    // the lambda, not the test.
    auto newGame = [&] {
        sdk->FireLoaded();
        world.Step(kFrame);
        world.FindFirst<Brevmoor::UI::LoadingScreen>(Engine::Include::Inactive)->LoadScene("Game");
        ASSERT_TRUE(StepUntil([&] { return sdk->Count("Show") > 0 && world.FindScene("Game"); }));
        sdk->FireClosed();
        ASSERT_TRUE(StepUntil([&] { return Active() == "Game"; }));
    };
    newGame();
    EXPECT_EQ(LocalizationManager::Instance(), menuLocalization.get());  // the game's copy removed itself
    ASSERT_NE(TaskSystem::Instance(), nullptr);
    TaskSystem::Instance()->SetTask("Find the flashlight");
    AmbientSoundController::Instance()->StartAmbientSounds();
    LayeredSoundController::Instance()->StartLayeredSounds();

    log.Clear();
    Tap("menuButton");
    ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }));
    std::vector<std::string> expected = kResetLines;
    expected.push_back(kResetDone);
    EXPECT_EQ(ResetLines(log), expected);
    // The menu's own LocalizationManager took over; the others return with the next game.
    EXPECT_FALSE(menuLocalization);
    ASSERT_NE(LocalizationManager::Instance(), nullptr);
    EXPECT_EQ(LocalizationManager::Instance()->object().name(), "Localization");
    EXPECT_EQ(Count<LocalizationManager>(world), 1u);
    EXPECT_EQ(TaskSystem::Instance(), nullptr);
    EXPECT_EQ(AmbientSoundController::Instance(), nullptr);
    EXPECT_EQ(LayeredSoundController::Instance(), nullptr);
    EXPECT_TRUE(service);
    EXPECT_EQ(Services::AdsService(), service.get());

    // The new game shows one more ad and each round below another, so round 1 expects shownBefore
    // + 2 and round 2 shownBefore + 3.
    const int shownBefore = sdk->Count("Show");
    newGame();
    EXPECT_EQ(Count<TaskSystem>(world), 1u);
    EXPECT_EQ(Count<LocalizationManager>(world), 1u);
    EXPECT_EQ(Count<AmbientSoundController>(world), 1u);
    EXPECT_EQ(Count<LayeredSoundController>(world), 1u);
    // The element type is spelled out because the four pointers have different types and meet in
    // their base.
    for (Engine::Component* c : std::vector<Engine::Component*>{
             TaskSystem::Instance(), LocalizationManager::Instance(), AmbientSoundController::Instance(),
             LayeredSoundController::Instance()})
        ASSERT_NE(c, nullptr);
    EXPECT_EQ(Count<MediationAdsService>(world), 1u);

    // The runner's interval (5 s) and countdown (1 s), twice: each request shown and closed.
    for (int round = 1; round <= 2; ++round) {
        sdk->FireLoaded();
        ASSERT_TRUE(StepUntil([&] { return sdk->Count("Show") == shownBefore + 1 + round; }, 60 * 8));
        sdk->FireClosed();
        world.Step(kFrame);
    }
    // The message after << is built only on failure, so [0] is read only when the list holds an
    // error.
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty()) << log.Messages(Engine::LogLevel::Error)[0];
}

TEST_F(GameResetTest, SweepSparesCanvasesItsOwnObjectAndThePersistentScene) {
    auto* service = MakeAdService();
    auto& debug = world.CreateObject("DebugCanvas");
    debug.AddComponent<Engine::Canvas>();
    debug.AddComponent<DebugCanvas>();
    ASSERT_EQ(&debug.scene(), &world.persistentScene());
    ASSERT_TRUE(scenes.LoadNow("Game"));
    ASSERT_TRUE(TaskSystem::Instance());

    // Objects of a scene with no name and no list entry: what the sweep is for.
    Engine::Scene& loose = world.CreateScene("", -1);
    auto& resetObject = world.CreateObjectIn(loose, "Reset");
    world.CreateObject("Reset Child", &resetObject.transform());
    auto& overlay = world.CreateObjectIn(loose, "Overlay");
    overlay.AddComponent<Engine::Canvas>();
    auto* rect = world.CreateObject("Again", &overlay.transform()).AddComponent<Engine::UiRect>();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({300, 120});
    rect->object().AddComponent<Engine::Image>();
    auto* button = rect->object().AddComponent<Engine::Button>();
    auto fill = [&] {
        auto& leftover = world.CreateObjectIn(loose, "Leftover");
        world.CreateObject("Leftover Child", &leftover.transform());
        world.CreateObjectIn(loose, "Debris").SetActive(false);
    };
    fill();

    // On creation: the whole reset, once.
    log.Clear();
    auto* reset = resetObject.AddComponent<GameReset>();
    std::vector<std::string> expected = kResetLines;
    expected.push_back("[GameReset] Уничтожаю постоянный объект: Leftover");
    expected.push_back("[GameReset] Уничтожаю постоянный объект: Debris");
    expected.push_back(kResetDone);
    EXPECT_EQ(ResetLines(log), expected);
    EXPECT_EQ(world.FindObject("Leftover Child", Engine::Include::Inactive),
              nullptr);  // went with its parent
    EXPECT_EQ(TaskSystem::Instance(), nullptr);

    // LoadMainMenu from a tap: the reset again, then the menu one frame later.
    MakeSingletons();
    Engine::ComponentRef<Engine::AudioSource> wind(AmbientSoundController::Instance()->windSource.get());
    fill();
    button->AddListener([reset] { reset->LoadMainMenu(); });
    log.Clear();
    Tap("/Overlay/Again");
    world.Step(kFrame);
    EXPECT_EQ(ResetLines(log), expected);
    EXPECT_FALSE(wind);  // went with its controller's object
    EXPECT_FALSE(resetObject.destroyed());
    EXPECT_NE(world.FindObject("Reset Child"), nullptr);
    EXPECT_FALSE(overlay.destroyed());
    EXPECT_NE(world.FindObject("Again"), nullptr);
    EXPECT_EQ(Active(), "Game");
    world.Step(kFrame);
    EXPECT_EQ(Active(), "MainMenu");  // the plain load replaced the loose scene too

    EXPECT_FALSE(debug.destroyed());
    ASSERT_EQ(world.FindFirst<MediationAdsService>(), service);
    EXPECT_EQ(Services::AdsService(), service);
    // Its SDK handlers are still subscribed: a load event reaches it.
    EXPECT_FALSE(service->IsInterstitialAvailable());
    sdk->FireLoaded();
    world.Step(kFrame);
    EXPECT_TRUE(service->IsInterstitialAvailable());
}

// Old singletons from an earlier scene, then a scene holding its own four and a reset.
TEST_F(GameResetTest, ResetAnywhereInTheSceneActsBeforeTheScenesSingletons) {
    // The new objects bear the same names as the old ones from MakeSingletons but have ids as
    // well, which tells the two sets apart.
    const std::string singletons = R"(
      {"name": "Tasks", "id": "tasks", "components": [{"type": "TaskSystem"}]},
      {"name": "Localization", "id": "localization", "components": [
        {"type": "LocalizationManager", "supportedLanguages": ["en"]}]},
      {"name": "Weather", "id": "weather", "components": [{"type": "AmbientSoundController"}]},
      {"name": "Layers", "id": "layers", "components": [{"type": "LayeredSoundController"}]})";
    const std::string reset = R"({"name": "Reset", "components": [{"type": "GameReset"}]})";
    const std::string nested =
        R"({"name": "Systems", "children": [{"name": "Inner", "components": [{"type": "GameReset"}]}]})";
    const struct {
        const char* name;
        std::string objects;
        int resets;
    } cases[] = {
        {"reset first", reset + "," + singletons, 1},
        {"reset last", singletons + "," + reset, 1},
        {"reset on a child, last", singletons + "," + nested, 1},
        {"two resets", reset + "," + singletons + "," + reset, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's world is created before MakeSingletons, which works in the current one.
        Engine::World w;
        Engine::LogCapture caseLog;
        MakeSingletons();
        std::vector<Engine::ComponentRef<Engine::Component>> old = {
            TaskSystem::Instance(), LocalizationManager::Instance(), AmbientSoundController::Instance(),
            LayeredSoundController::Instance()};
        auto result =
            Engine::BuildSceneFromText(w, "{\"objects\": [" + c.objects + "]}", "Next.json", "Next", 2);
        ASSERT_TRUE(result.ok()) << result.errors[0].ToString();
        w.SetActiveScene(*result.scene);
        // The reset has to act before the scene's own singletons wake. Otherwise a new one could
        // meet the old instance and remove itself, and the reset would then destroy the old one
        // and leave none.
        w.ActivateScene(*result.scene);
        w.StepFrames(3);
        // One even with two resets: the second finds no old TaskSystem left, and the new one has
        // to wake after both.
        EXPECT_EQ(caseLog.Count("[GameReset] Уничтожаю TaskSystem: Tasks"), 1);
        EXPECT_EQ(caseLog.Count(kResetDone), c.resets);
        for (const auto& ref : old)
            EXPECT_FALSE(ref);
        const std::pair<Engine::Component*, const char*> now[] = {
            {TaskSystem::Instance(), "tasks"},
            {LocalizationManager::Instance(), "localization"},
            {AmbientSoundController::Instance(), "weather"},
            {LayeredSoundController::Instance(), "layers"}};
        for (auto [instance, id] : now) {
            ASSERT_NE(instance, nullptr) << id;
            EXPECT_EQ(instance->object().id(), id);
            EXPECT_EQ(&instance->object().scene(), &w.persistentScene()) << id;
        }
        EXPECT_EQ(Count<TaskSystem>(w), 1u);
        EXPECT_EQ(Count<LocalizationManager>(w), 1u);
    }
}

// The four placed by one part (as the menu and the game place them): the instance goes persistent
// whole with the first of them, a later scene's copies remove only themselves, and the reset takes
// the instance with the last of them, without a line of its own.
TEST_F(GameResetTest, SingletonsOfOnePartGoPersistentTogetherAndTheirHolderGoesWithTheLast) {
    const std::string placed =
        R"({"objects": [{"name": "Singletons", "id": "singletons", "part": "scenes/parts/Singletons.json"}]})";
    auto load = [&](const char* name, int index) {
        auto result = Engine::BuildSceneFromText(world, placed, std::string(name) + ".json", name, index);
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        if (!result.ok()) return static_cast<Engine::Scene*>(nullptr);
        world.ActivateScene(*result.scene);
        world.Step(kFrame);
        return result.scene;
    };
    const size_t persistentRoots = world.persistentScene().roots().size();
    ASSERT_NE(load("First", 2), nullptr);
    const std::vector<Engine::Component*> first = {TaskSystem::Instance(), LocalizationManager::Instance(),
                                                   AmbientSoundController::Instance(),
                                                   LayeredSoundController::Instance()};
    ASSERT_NE(first[0], nullptr);
    Engine::ObjectRef holder(&first[0]->transform().parent()->object());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->id(), "singletons");
    EXPECT_EQ(&holder->scene(), &world.persistentScene());
    for (Engine::Component* c : first) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->transform().parent(), &holder->transform()) << c->object().name();
    }
    EXPECT_EQ(log.Messages(Engine::LogLevel::Warning), std::vector<std::string>{});

    Engine::Scene* second = load("Second", 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TaskSystem::Instance(), first[0]);
    EXPECT_EQ(LayeredSoundController::Instance(), first[3]);
    EXPECT_EQ(Count<TaskSystem>(world), 1u);
    ASSERT_EQ(second->roots().size(), 1u);
    EXPECT_FALSE(second->roots()[0]->destroyed()) << "its scene's, gone with the scene";

    log.Clear();
    world.CreateObject("Reset").AddComponent<GameReset>();
    std::vector<std::string> expected = kResetLines;
    expected.push_back(kResetDone);
    EXPECT_EQ(ResetLines(log), expected);
    EXPECT_FALSE(holder);
    world.Step(kFrame);
    EXPECT_EQ(world.persistentScene().roots().size(), persistentRoots);
}

TEST_F(GameResetTest, ResetOnAnInactiveObjectWaitsForItsActivation) {
    MakeSingletons();
    auto result = Engine::BuildSceneFromText(
        world,
        R"({"objects": [{"name": "Reset", "id": "reset", "active": false, "components": [{"type": "GameReset"}]}]})",
        "Later.json", "Later", 3);
    ASSERT_TRUE(result.ok());
    world.ActivateScene(*result.scene);
    world.Step(kFrame);
    // Activating the scene does not wake the inactive object, so the old singletons are still
    // there after a step.
    EXPECT_NE(TaskSystem::Instance(), nullptr);
    EXPECT_EQ(log.Count(kResetDone), 0);
    world.FindByIdOrPath("reset")->SetActive(true);
    // No step in between: the reset runs inside SetActive.
    EXPECT_EQ(TaskSystem::Instance(), nullptr);
    EXPECT_EQ(log.Count(kResetDone), 1);
    auto dump = Engine::Registry::Dump(*world.FindByIdOrPath("reset")->GetComponent<GameReset>());
    // The scene text names no menu scene, so this is the component's default.
    EXPECT_EQ(dump["mainMenuSceneName"], "MainMenu");
}

}  // namespace
