/*
 * Gives a test its own world and temporary folder, and points the process-wide asset root and
 * preferences file into that folder. SetUp does this before the test body runs. A test then writes
 * its assets, steps the world until a condition holds, and can read back what was saved.
 */
#pragma once
// A World stepped by hand, with its own asset folder, preferences file and captured log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/Preferences.h"

namespace StoryTest {

constexpr float kFrame = 1.f / 60.f;

class StoryWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("brevmoor_story_" + name);
        // Clears what an interrupted earlier run may have left under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets" / "Localization");
        Engine::AssetFolder::SetRoot((dir / "assets").string());
        Engine::Preferences::SetFile((dir / "prefs.json").string());
        Engine::Preferences::Reload();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void WriteAsset(const std::string& relative, const std::string& text) {
        auto path = dir / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Steps until the predicate holds (file reads finish on a worker thread); false after `limit`.
    template <class Pred>
    bool StepUntil(Pred pred, int limit = 20000) {
        for (int i = 0; i < limit && !pred(); ++i)
            world.Step(kFrame);
        // Asks once more, so a condition met by the very last step still counts.
        return pred();
    }
    std::string SavedFile() {
        // A missing file reads as an empty string.
        std::ifstream in(dir / "prefs.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir;
    Engine::World world;
    Engine::LogCapture log;
};

}  // namespace StoryTest
