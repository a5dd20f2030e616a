#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/Preferences.h"

namespace {

TEST(LanguageStartup, LangOptionBecomesTheChosenLanguage) {
    Engine::Log::SetEchoToStderr(false);
    auto dir = std::filesystem::temp_directory_path() / "brevmoor-lang-startup";
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes.json") << R"(["scenes/Empty.json"])";
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
    Engine::AssetFolder::SetRoot(dir.string());
    Engine::Preferences::SetFile((dir / "prefs.json").string());
    Engine::Preferences::DeleteKey("SelectedLanguage");

    Engine::Runner plain(Engine::CommandLine::Parse({"--headless", "--frames", "1"}));
    ASSERT_EQ(plain.Run(), 0);
    EXPECT_FALSE(Engine::Preferences::HasKey("SelectedLanguage")) << "no option, no choice made";

    Engine::Runner russian(Engine::CommandLine::Parse({"--headless", "--frames", "1", "--lang", "ru"}));
    ASSERT_EQ(russian.Run(), 0);
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), "ru");
    Engine::Log::SetEchoToStderr(true);
    std::filesystem::remove_all(dir);
}

}  // namespace
