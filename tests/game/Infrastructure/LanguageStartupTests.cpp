#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "tests/TestPaths.h"

namespace {

TEST(LanguageStartup, LangOptionIsSavedAsTheChosenLanguage) {
    Engine::Log::SetEchoToStderr(false);
    Engine::LogCapture log;
    Tests::TempFolder folder("brevmoor-lang-startup");
    auto dir = folder.path();
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes.json") << R"(["scenes/Empty.json"])";
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
    std::filesystem::create_directories(dir / "Localization");
    std::ofstream(dir / "Localization" / "ru.json") << R"({"ui": {"newGame": "Новая игра"}})";
    Engine::AssetFolder::SetRoot(dir.string());
    Engine::Preferences::SetFile((dir / "prefs.json").string());
    Engine::Preferences::DeleteKey("SelectedLanguage");
    Engine::Preferences::Save();

    struct Case {
        std::vector<std::string> extra;
        const char* saved;  // on disk after the run; nullptr: no choice saved
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"--lang", "ru"}, "ru"},
        {{"--lang", "../secrets"}, "ru"},  // cannot name a language file: refused, the choice stays
        {{"--lang", "xx"}, "ru"},          // a code without a file: refused too, never saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "no option" : c.extra[1]);
        std::vector<std::string> args{"--headless", "--frames", "1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Engine::Runner run(Engine::CommandLine::Parse(args));
        ASSERT_EQ(run.Run(), 0);
        Engine::Preferences::Reload();  // what the next run will read
        if (c.saved)
            EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), c.saved);
        else
            EXPECT_FALSE(Engine::Preferences::HasKey("SelectedLanguage"));
    }
    EXPECT_EQ(
        log.Messages(Engine::LogLevel::Warning),
        (std::vector<std::string>{"[Language] --lang '../secrets' is not a language code (letters, "
                                  "digits, '-' and '_'); ignored",
                                  "[Language] --lang 'xx': the asset folder has no Localization/xx.json; "
                                  "ignored"}));
    Engine::Log::SetEchoToStderr(true);
    std::filesystem::remove_all(dir);
}

}  // namespace
