#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

using Brevmoor::Localization::LocalizationManager;
using StoryTest::kFrame;

namespace {

const char* kPartialFile = R"({
  "ui": {"loading": "Loading"},
  "intro": {"line1": "", "line2": "The storm came."},
  "checkpoints": {"checkpoint2": {"monologue": "Thunder again."},
                  "atticDoor": {"monologue": "Someone left the attic open.", "task": "Close it"}},
  "final": {"line1": "The storm passed."},
  "settings": {"back": "Back", "on": null},
  "extra": {"x": "ignored"}
})";

class ManagerTest : public StoryTest::StoryWorld {
protected:
    // The object stays inactive until the list is set, because activation starts the loading from
    // it. An empty list gives a manager that reads no files, which suits tests about the language
    // code alone.
    LocalizationManager* CreateManager(std::vector<std::string> languages = {"en", "ru", "pt"}) {
        auto& o = world.CreateObject("Localization");
        o.SetActive(false);
        auto* m = o.AddComponent<LocalizationManager>();
        m->supportedLanguages = std::move(languages);
        o.SetActive(true);
        return m;
    }
    // Returns false if the languages do not all arrive within StepUntil's limit, so callers assert
    // on the result.
    bool LoadedAll(LocalizationManager* m, std::vector<std::string> codes) {
        return StepUntil([&] {
            for (auto& c : codes)
                if (!m->HasLanguageData(c)) return false;
            return true;
        });
    }
};

struct LookupCase {
    const char* key;
    const char* expected;
};

TEST_F(ManagerTest, LookupFollowsThePresentRecordsAndFallsBackToTheKey) {
    WriteAsset("Localization/en.json", kPartialFile);
    auto* m = CreateManager({"en"});
    ASSERT_TRUE(LoadedAll(m, {"en"}));
    const LookupCase cases[] = {
        {"ui.loading", "Loading"},
        {"ui.newGame", ""},  // the record is present, its member absent
        {"intro.line1", ""},
        {"intro.line2", "The storm came."},
        {"intro.line3", ""},
        {"checkpoints.checkpoint2.monologue", "Thunder again."},
        {"checkpoints.checkpoint2.task", ""},
        {"checkpoints.checkpoint1.monologue", "checkpoints.checkpoint1.monologue"},  // absent record
        {"checkpoints.atticDoor.monologue", "Someone left the attic open."},         // added by a scene
        {"checkpoints.atticDoor.task", "Close it"},
        {"final.line1", "The storm passed."},
        {"final.line2", "final.line2"},
        {"settings.back", "Back"},
        {"settings.on", ""},  // null counts as absent: the group is present
        {"settings.unknown", "settings.unknown"},
        {"extra.x", "extra.x"},
        {"ui", "ui"},
        {"UI.loading", "UI.loading"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->GetText(c.key), c.expected) << c.key;

    // A language without a record answers every key with itself.
    m->SetLanguage("es");
    EXPECT_EQ(m->GetText("ui.loading"), "ui.loading");
    EXPECT_EQ(m->GetText("final.line1"), "final.line1");
}

TEST_F(ManagerTest, SavedLanguageIsCurrentAtOnceAndItsTextsArriveLater) {
    WriteAsset("Localization/en.json", R"({"ui": {"loading": "Loading"}})");
    WriteAsset("Localization/ru.json", R"({"ui": {"loading": "Загрузка"}})");
    Engine::Preferences::SetString("SelectedLanguage", "ru");
    auto* m = CreateManager({"en", "ru"});
    EXPECT_EQ(m->GetCurrentLanguage(), "ru");
    // The language is already ru, but until its file is in, a lookup answers with the key and does
    // not fall back to another language.
    EXPECT_EQ(m->GetText("ui.loading"), "ui.loading");
    world.Step(kFrame);
    EXPECT_EQ(m->GetText("ui.loading"), "ui.loading");  // a request takes at least a frame
    ASSERT_TRUE(LoadedAll(m, {"en", "ru"}));
    EXPECT_EQ(m->GetText("ui.loading"), "Загрузка");
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}

TEST_F(ManagerTest, DefaultLanguageWhenNothingIsSaved) {
    auto& o = world.CreateObject("Localization");
    o.SetActive(false);
    auto* m = o.AddComponent<LocalizationManager>();
    // Has to be set before activation, which is when the manager picks its language, so this test
    // cannot use CreateManager.
    m->defaultLanguage = "pt";
    o.SetActive(true);
    EXPECT_EQ(m->GetCurrentLanguage(), "pt");
}

TEST_F(ManagerTest, SetLanguageSavesAndNotifiesOnlyOnAChange) {
    auto* m = CreateManager({});
    int events = 0;
    auto sub = m->OnLanguageChanged.Subscribe([&] { ++events; });

    m->SetLanguage("en");  // already current
    EXPECT_EQ(events, 0);
    // No file at all means that setting the current language again did not save either.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));

    m->SetLanguage("ru");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(m->GetCurrentLanguage(), "ru");
    EXPECT_NE(SavedFile().find("\"ru\""), std::string::npos) << SavedFile();

    // An unsupported, never loaded code becomes current all the same.
    m->SetLanguage("es");
    EXPECT_EQ(events, 2);
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), "es");
}

TEST_F(ManagerTest, ForceRestoreReadsTheSavedCodeAndNotifiesExactlyOnce) {
    Engine::Preferences::SetString("SelectedLanguage", "pt");
    auto* m = CreateManager({});
    int events = 0;
    auto sub = m->OnLanguageChanged.Subscribe([&] { ++events; });
    // Unlike SetLanguage, this raises the event even when the code stays the same, so listeners
    // can refresh.
    m->ForceRestoreLanguage();  // unchanged code
    EXPECT_EQ(events, 1);
    EXPECT_EQ(m->GetCurrentLanguage(), "pt");

    // Goes past the manager, which therefore still holds pt when the restore begins.
    Engine::Preferences::SetString("SelectedLanguage", "ru");
    m->ForceRestoreLanguage();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(m->GetCurrentLanguage(), "ru");
}

TEST_F(ManagerTest, FilesAreReadOneAtATimeInListOrder) {
    // a: missing, b: unparsable, c: fine; each result needs a frame of its own.
    WriteAsset("Localization/b.json", "{");
    WriteAsset("Localization/c.json", R"({"ui": {"newGame": "New Game"}})");
    auto* m = CreateManager({"a", "b", "c"});
    std::vector<std::string> seen;
    // Number of errors seen up to the check before. Files a and b each give one error, so a rise
    // of two between checks would mean that both were finished in the same frame. File c loads
    // without an error and ends the wait.
    size_t before = 0;
    ASSERT_TRUE(StepUntil([&] {
        auto errors = log.Messages(Engine::LogLevel::Error);
        EXPECT_LE(errors.size() - before, 1u) << "two files finished in one frame";
        before = errors.size();
        return m->HasLanguageData("c");
    }));
    auto errors = log.Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The two messages differ: a file that cannot be read is named by its path, a text that cannot
    // be parsed by its language code first.
    EXPECT_EQ(errors[0], "Failed to load localization file: Localization/a.json");
    EXPECT_EQ(errors[1].rfind("Failed to parse localization data for b: ", 0), 0u) << errors[1];
    EXPECT_FALSE(m->HasLanguageData("a"));
    EXPECT_FALSE(m->HasLanguageData("b"));
}

struct BadFileCase {
    const char* name;
    std::string text;
    std::string error = "Failed to parse localization data for xx: Localization/xx.json: ";
};

TEST_F(ManagerTest, BadFilesGiveTheParseLineAndTheOtherLanguagesStillLoad) {
    const BadFileCase cases[] = {
        {"truncated", R"({"ui": {"newGame": "New)"},
        {"ui not an object", R"({"ui": 5})"},
        {"text not a string", R"({"ui": {"newGame": 5}})"},
        {"checkpoint an array", R"({"checkpoints": {"checkpoint1": []}})"},
        {"added checkpoint a text", R"({"checkpoints": {"atticDoor": "Close it"}})"},
        {"added checkpoint's task a number", R"({"checkpoints": {"atticDoor": {"task": 5}}})"},
        {"checkpoint name with a dot", R"({"checkpoints": {"attic.door": {"task": "Close it"}}})"},
        {"invalid UTF-8", "{\"ui\": {\"newGame\": \"\xC3\x28\"}}"},
        {"empty file", ""},
        {"array", "[1, 2]"},
        {"bare string", "\"New Game\""},
        // Refused before a byte is read.
        {"10 MB", "{\"ui\": {\"newGame\": \"" + std::string(10 << 20, 'a') + "\"}}",
         "Failed to load localization file: Localization/xx.json: the file is 10485783 bytes, more than the "
         "limit of 1048576"},
    };
    WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game"}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        WriteAsset("Localization/xx.json", c.text);
        Engine::World caseWorld;
        Engine::Preferences::SetString("SelectedLanguage", "xx");
        auto& o = caseWorld.CreateObject("Localization");
        o.SetActive(false);
        auto* m = o.AddComponent<LocalizationManager>();
        m->supportedLanguages = {"xx", "en"};
        o.SetActive(true);
        ASSERT_TRUE(StepUntil(caseWorld, [&] { return m->HasLanguageData("en"); }));
        EXPECT_FALSE(m->HasLanguageData("xx"));
        auto errors = log.Messages(Engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_LT(errors[0].size(), 400u);
        EXPECT_EQ(errors[0].find('\xC3'), std::string::npos) << "raw bytes are shown escaped";
        EXPECT_EQ(m->GetText("ui.newGame"), "ui.newGame");
    }
}

// The closing lines lie outside the key set: a `final` of another shape costs only itself.
TEST_F(ManagerTest, AMalformedFinalIsSkippedWithAWarningAndTheKeySetLoads) {
    // Ends inside the open checkpoints group; the loop adds checkpoint1 to checkpoint6 with the
    // texts M1, T1 up to M6, T6, and the brace after it closes the group.
    std::string keySet = R"("ui": {"newGame": "New Game", "loading": "Loading"},
        "intro": {"line1": "One", "line2": "Two", "line3": "Three"}, "checkpoints": {)";
    for (int i = 1; i <= 6; ++i)
        keySet += std::string(i > 1 ? "," : "") + "\"checkpoint" + std::to_string(i) +
                  "\": {\"monologue\": \"M" + std::to_string(i) + "\", \"task\": \"T" + std::to_string(i) +
                  "\"}";
    keySet += "}";
    struct Case {
        const char* final;
        std::vector<std::string> warnings;
        const char* line2;  // what "final.line2" looks up to
    };
    // A final that is no object is dropped whole with one warning. Inside an object each line
    // stands for itself: in the third case line1 and line3 are dropped with a warning each, and
    // line2 is kept.
    const Case cases[] = {
        {"[\"The end.\"]",
         {"Localization data for xx: Localization/xx.json: final: expected an object of texts, got array; "
          "the "
          "closing lines are skipped"},
         "final.line2"},
        {"\"The end.\"",
         {"Localization data for xx: Localization/xx.json: final: expected an object of texts, got string; "
          "the "
          "closing lines are skipped"},
         "final.line2"},
        {R"({"line1": true, "line2": "Second.", "line3": {"x": 1}})",
         {"Localization data for xx: Localization/xx.json: final.line1: expected a string, got boolean; the "
          "line "
          "is skipped",
          "Localization data for xx: Localization/xx.json: final.line3: expected a string, got object; the "
          "line "
          "is skipped"},
         "Second."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.final);
        log.Clear();
        // c.final is pasted in as raw JSON, so the cases can give it any shape.
        WriteAsset("Localization/xx.json", "{" + keySet + ", \"final\": " + c.final + "}");
        Engine::World caseWorld;
        Engine::Preferences::SetString("SelectedLanguage", "xx");
        auto& o = caseWorld.CreateObject("Localization");
        o.SetActive(false);
        auto* m = o.AddComponent<LocalizationManager>();
        m->supportedLanguages = {"xx"};
        o.SetActive(true);
        ASSERT_TRUE(StepUntil(caseWorld, [&] { return m->HasLanguageData("xx"); }));
        EXPECT_EQ(log.Messages(Engine::LogLevel::Warning), c.warnings);
        EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
        EXPECT_EQ(m->GetText("ui.newGame"), "New Game");
        EXPECT_EQ(m->GetText("intro.line3"), "Three");
        EXPECT_EQ(m->GetText("checkpoints.checkpoint6.task"), "T6");
        // Holds in all three cases: line1 is either lost with the whole group or is the boolean
        // that was skipped.
        EXPECT_EQ(m->GetText("final.line1"), "final.line1");
        EXPECT_EQ(m->GetText("final.line2"), c.line2);
    }
}

TEST_F(ManagerTest, OnlyPlainCodesBecomeFilePaths) {
    // Inside the asset folder, so only the code check keeps it from being read.
    WriteAsset("x.json", R"({"ui": {"newGame": "read"}})");
    WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game"}})");
    // The saved code is taken as it is and becomes current; only reading its file is refused.
    Engine::Preferences::SetString("SelectedLanguage", "../x");
    // "en/../en" would lead to the existing en.json, so it has to be refused for its form and not
    // because a file is absent. The valid code stands last, so waiting for it means the three
    // others are done.
    auto* m = CreateManager({"../x", "en/../en", "", "en"});
    ASSERT_TRUE(LoadedAll(m, {"en"}));
    EXPECT_FALSE(m->HasLanguageData("../x"));
    EXPECT_EQ(m->GetText("ui.newGame"), "ui.newGame");
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              (std::vector<std::string>{"Failed to load localization file: Localization/../x.json",
                                        "Failed to load localization file: Localization/en/../en.json",
                                        "Failed to load localization file: Localization/.json"}));
}

TEST_F(ManagerTest, FolderFromSceneDataCannotLeaveTheLanguageTree) {
    WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game"}})");
    auto& o = world.CreateObject("Localization");
    o.SetActive(false);
    auto* m = o.AddComponent<LocalizationManager>();
    m->supportedLanguages = {"en"};
    // Leads back to the real language folder, where en.json exists, so a failure can only come
    // from the form of the path.
    m->localizationFolder = "../assets/Localization";
    o.SetActive(true);
    // A fixed number of frames, because the test expects the data not to arrive and has no event
    // to wait for.
    world.StepFrames(3);
    EXPECT_FALSE(m->HasLanguageData("en"));
    EXPECT_TRUE(log.Contains("Failed to load localization file: ../assets/Localization/en.json"));
}

TEST_F(ManagerTest, SupportedListEditsNeverReadFiles) {
    WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game"}})");
    WriteAsset("Localization/es.json", R"({"ui": {"newGame": "Nuevo juego"}})");
    auto* m = CreateManager({"en"});
    ASSERT_TRUE(LoadedAll(m, {"en"}));

    m->AddSupportedLanguage("es");
    // The second call must leave the list as it is.
    m->AddSupportedLanguage("es");
    EXPECT_EQ(m->GetSupportedLanguages(), (std::vector<std::string>{"en", "es"}));
    m->SetLanguage("es");
    // Gives a wrongly started read plenty of frames to finish before the lookup.
    world.StepFrames(30);
    EXPECT_EQ(m->GetText("ui.newGame"), "ui.newGame");  // adding a code does not read its file
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), "es");

    m->SetLanguage("en");
    // Removes the current language from the list only: it stays current, and its loaded texts
    // remain available. Removing "de", which is not in the list, does nothing.
    m->RemoveSupportedLanguage("en");
    m->RemoveSupportedLanguage("de");
    EXPECT_EQ(m->GetSupportedLanguages(), (std::vector<std::string>{"es"}));
    EXPECT_EQ(m->GetCurrentLanguage(), "en");
    EXPECT_EQ(m->GetText("ui.newGame"), "New Game");
    EXPECT_TRUE(m->IsLanguageSupported("es"));
    EXPECT_FALSE(m->IsLanguageSupported("EN"));
}

TEST_F(ManagerTest, SecondManagerDestroysItsOwnObjectAndAResetLetsTheNextOneIn) {
    auto* first = CreateManager({});
    auto& second = world.CreateObject("Localization 2");
    second.AddComponent<LocalizationManager>();
    // The second manager gives way as soon as it is added, without waiting for a frame, and the
    // first stays the instance.
    EXPECT_TRUE(second.destroyed());
    EXPECT_EQ(LocalizationManager::Instance(), first);
    EXPECT_EQ(first->object().scene().name(), "Persistent");

    world.Destroy(first->object());
    // Destroying the object must clear the instance at once, or the third manager would take
    // itself for a second one.
    EXPECT_EQ(LocalizationManager::Instance(), nullptr);
    auto* third = CreateManager({});
    EXPECT_EQ(LocalizationManager::Instance(), third);
}

TEST_F(ManagerTest, CallableByNameAndDumped) {
    auto* m = CreateManager({});
    EXPECT_TRUE(Engine::Registry::Call(*m, "SetLanguage", std::string("ru")));
    EXPECT_EQ(m->GetCurrentLanguage(), "ru");
    auto dump = Engine::Registry::Dump(*m);
    // The current language appears under state, read by name from the dump.
    EXPECT_EQ(dump["state"]["currentLanguage"], "ru") << dump.dump();
}

}  // namespace

// `brevmoor validate` reports exactly the folders and codes the manager refuses to read from.
TEST_F(ManagerTest, ValidateReportsTheFoldersAndCodesTheLoadingRefuses) {
    WriteAsset("Localization/en.json", R"({"ui": {"newGame": "New Game"}})");
    // The code goes second in the list, after "en", which is why the expected message points at
    // supportedLanguages[1]. An empty validateErrors also means that the manager must load without
    // a failure.
    struct Case {
        const char* folder;
        const char* code;
        std::vector<std::string> validateErrors;
    };
    const Case cases[] = {
        {"Localization", "en", {}},
        {"../../../etc",
         "en",
         {"scenes/Menu.json: objects[0].components[0].localizationFolder: '../../../etc' is not a folder "
          "inside "
          "the asset folder (a relative path of letters, digits, '.', '-' and '_'), so no language file "
          "loads"}},
        {"Localization",
         "../x",
         {"scenes/Menu.json: objects[0].components[0].supportedLanguages[1]: '../x' is not a language code "
          "(letters, digits, '-' and '_'), so its file never loads"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.code);
        // The same text goes to the validator and to the scene builder, so both judge identical
        // data.
        std::string scene = std::string(R"({"objects": [{"name": "Localization", "components": [
            {"type": "LocalizationManager", "localizationFolder": ")") +
                            c.folder + R"(", "supportedLanguages": ["en", ")" + c.code + R"("]}]}]})";
        std::vector<std::string> validated;
        for (auto& e : Engine::ValidateSceneText(scene, "scenes/Menu.json"))
            validated.push_back(e.ToString());
        EXPECT_EQ(validated, c.validateErrors);

        log.Clear();
        Engine::World caseWorld;
        auto built = Engine::BuildSceneFromText(caseWorld, scene, "scenes/Menu.json", "Menu", 1);
        ASSERT_TRUE(built.ok());
        caseWorld.SetActiveScene(*built.scene);
        caseWorld.ActivateScene(*built.scene);
        auto* m = caseWorld.FindFirst<LocalizationManager>();
        // Ends on whichever comes first, a failure or the data for the code. With "../x" the "en"
        // before it loads without ending the wait, because only the second code is asked for.
        ASSERT_TRUE(StepUntil(caseWorld,
                              [&] { return log.Count("Failed to load") > 0 || m->HasLanguageData(c.code); }));
        // Leaves time for a failure that comes after the data, since in the first case the list
        // names en twice and the wait may end before the second entry is done.
        caseWorld.StepFrames(3);
        // Compares two truths: a load failure is logged exactly when the validator had something
        // to report. This ties the validator's rules to the manager's, so changing one side alone
        // fails here.
        EXPECT_EQ(log.Count("Failed to load localization file: ") > 0, !c.validateErrors.empty());
    }
}
