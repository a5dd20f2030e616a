#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/Localization/AndroidLocalizationTest.h"
#include "game/Localization/LanguageDebugger.h"
#include "game/Localization/LanguageManager.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

using namespace Brevmoor::Localization;
using StoryTest::kFrame;

namespace {

// The module a game frame of a stack trace names: the game library in a shared build.
#ifdef BREVMOOR_SHARED_LIBS
constexpr const char* kGameModule = "libbrevmoor_game.so";
#else
constexpr const char* kGameModule = "test_game_localization";
#endif

class LanguageToolsTest : public StoryTest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // Only English has a loading text, and none of the files has intro or checkpoints. The
        // self-test relies on these gaps to show both an empty text and a key answered with
        // itself.
        WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game", "loading": "Loading"}})");
        WriteAsset("Localization/ru.json", R"({"ui": {"newGame": "Новая игра"}})");
        WriteAsset("Localization/pt.json", R"({"ui": {"newGame": "Novo Jogo"}})");
    }
    // An empty saved code leaves the preferences untouched, so the manager starts with its
    // default. The waiting comes before the subscription and the clearing; otherwise lines logged
    // while loading would end up in the exact comparisons. Google Test allows ASSERT_TRUE only in
    // functions returning void, so the manager is handed over through the member.
    void LoadManager(const std::string& saved) {
        if (!saved.empty()) Engine::Preferences::SetString("SelectedLanguage", saved);
        manager = world.CreateObject("Localization").AddComponent<LocalizationManager>();
        ASSERT_TRUE(StepUntil([&] {
            return manager->HasLanguageData("en") && manager->HasLanguageData("ru") &&
                   manager->HasLanguageData("pt");
        }));
        changes.clear();
        sub = manager->OnLanguageChanged.Subscribe(
            [this] { changes.push_back(manager->GetCurrentLanguage()); });
        log.Clear();
    }
    template <class T>
    T* Tool() {
        return world.CreateObject("Tool").AddComponent<T>();
    }
    // The assertion also catches a command that is not registered under this name.
    void Call(Engine::Component& c, const char* method) {
        ASSERT_TRUE(Engine::Registry::Call(c, method, {}));
    }

    LocalizationManager* manager = nullptr;
    std::vector<std::string> changes;
    Engine::Subscription sub;
};

TEST_F(LanguageToolsTest, LanguageManagerCommands) {
    LoadManager("en");
    auto* tool = Tool<LanguageManager>();
    // The commands log the same line the second time, but the list holds es only once, and the
    // second removal changes nothing.
    Call(*tool, "AddNewLanguage");
    Call(*tool, "AddNewLanguage");
    Call(*tool, "ListSupportedLanguages");
    Call(*tool, "RemoveLanguage");
    Call(*tool, "RemoveLanguage");
    Call(*tool, "ListSupportedLanguages");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Added language: es",
                                  "Added language: es",
                                  "Supported languages: en, ru, pt, es",
                                  "Removed language: es",
                                  "Removed language: es",
                                  "Supported languages: en, ru, pt",
                              }));
    EXPECT_EQ(tool->GetNewLanguageName(), "Español");
}

TEST_F(LanguageToolsTest, TestAllLanguagesVisitsEachAndReturnsToTheRememberedOne) {
    LoadManager("ru");
    // From ru, the tool switches to en and back, which gives two events. Visiting ru itself
    // changes nothing and gives none, and pt and back give two more.
    Call(*Tool<LanguageManager>(), "TestAllLanguages");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Language en: 'New Game'",
                                  "Language ru: 'Новая игра'",
                                  "Language pt: 'Novo Jogo'",
                              }));
    // Each step that changes the language saves and notifies: en, back to ru, pt, ru again.
    EXPECT_EQ(changes, (std::vector<std::string>{"en", "ru", "pt", "ru"}));
    EXPECT_EQ(manager->GetCurrentLanguage(), "ru");
    EXPECT_NE(SavedFile().find("\"ru\""), std::string::npos);
}

TEST_F(LanguageToolsTest, DebuggerLogsChangesWithTheStackAndTheSavedLanguage) {
    LoadManager("");
    auto* debugger = Tool<LanguageDebugger>();
    world.Step(kFrame);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[LanguageDebugger] Current language: en"}));

    log.Clear();
    Call(*debugger, "LogCurrentLanguage");  // nothing saved: the fixed "en"
    manager->SetLanguage("pt");
    auto lines = log.Messages();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[LanguageDebugger] Current language: en");
    EXPECT_EQ(lines[1], "[LanguageDebugger] Saved language: en");
    EXPECT_EQ(lines[2], "[LanguageDebugger] Language changed to: pt");
    EXPECT_EQ(lines[3].rfind("[LanguageDebugger] Stack trace:\n", 0), 0u);
    // The trace names the calls that led to the change (the event the manager raised, here).
    EXPECT_NE(lines[3].find("\nBrevmoor::Localization::LanguageDebugger::OnLanguageChanged() (" +
                            std::string(kGameModule) + "+0x"),
              std::string::npos)
        << lines[3];
    EXPECT_NE(lines[3].find("\nEngine::Event<>::Invoke() ("), std::string::npos) << lines[3];

    Engine::Preferences::SetString("SelectedLanguage", "ru");
    Call(*debugger, "ForceRestoreLanguage");
    EXPECT_EQ(manager->GetCurrentLanguage(), "ru");
    EXPECT_EQ(changes.back(), "ru");

    world.Destroy(debugger->object());
    log.Clear();
    manager->SetLanguage("en");
    EXPECT_FALSE(log.Contains("[LanguageDebugger]"));
}

TEST_F(LanguageToolsTest, SelfTestRunsAfterItsDelayAndEndsInEnglish) {
    LoadManager("ru");
    Tool<AndroidLocalizationTest>();
    world.Step(kFrame);
    // The first frame plus 1.9 seconds stay silent, and another 0.2 seconds bring the whole
    // report, so the delay has to end between these two points.
    world.StepSeconds(1.9, kFrame);
    EXPECT_TRUE(log.Messages().empty());
    world.StepSeconds(0.2, kFrame);
    const std::string tag = "[AndroidLocalizationTest] ";
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  tag + "Current language: ru",
                  tag + "Localization ready: True",
                  tag + "Language en loaded: True",
                  tag + "Language ru loaded: True",
                  tag + "Language pt loaded: True",
                  tag + "Key 'ui.newGame': 'Новая игра'",
                  tag + "Key 'ui.loading': ''",  // the Russian ui record has no loading text
                  tag + "Key 'intro.line1': 'intro.line1'",
                  tag + "Key 'checkpoints.checkpoint1.monologue': 'checkpoints.checkpoint1.monologue'",
                  tag + "Testing language switching...",
                  tag + "Russian 'New Game': 'Новая игра'",
                  tag + "Portuguese 'New Game': 'Novo Jogo'",
              }));
    // The test started in ru and its last lookup was Portuguese, so English shows that the tool
    // sets it at the end, and saves it too.
    EXPECT_EQ(manager->GetCurrentLanguage(), "en");
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), "en");
    EXPECT_NE(SavedFile().find("\"en\""), std::string::npos);
}

TEST_F(LanguageToolsTest, WithoutAManagerOnlyTheSelfTestSpeaks) {
    auto* selfTest = Tool<AndroidLocalizationTest>();
    // Set before the first step, so the automatic run never starts, although the 3 seconds below
    // outlast its delay.
    selfTest->autoTestOnStart = false;
    auto* tool = Tool<LanguageManager>();
    auto* debugger = Tool<LanguageDebugger>();
    world.StepSeconds(3.0, kFrame);
    for (const char* m : {"AddNewLanguage", "RemoveLanguage", "ListSupportedLanguages", "TestAllLanguages"})
        Call(*tool, m);
    Call(*debugger, "ForceRestoreLanguage");
    Call(*debugger, "LogCurrentLanguage");
    Call(*selfTest, "ForceRestoreLanguage");
    // Covers all log levels, so the commands above may not even warn. Only the explicit test run
    // reports the absent manager.
    EXPECT_TRUE(log.Messages().empty());
    Call(*selfTest, "TestLocalization");
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              (std::vector<std::string>{"[AndroidLocalizationTest] LocalizationManager not found!"}));
}

}  // namespace
