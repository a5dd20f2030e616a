#include "engine/io/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "tests/engine/io/TempAssets.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, which is not valid JSON, so the tests that parse the result also notice a missing file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The prefs folder is not created here, so a first Save has to make it. Until then the
        // store has no file, which counts as having no keys.
        file = dir.root() + "/prefs/preferences.json";
        Preferences::SetFile(file);
    }
    IoTest::TempAssets dir;
    std::string file;
};
}  // namespace

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
    EXPECT_FALSE(Preferences::HasKey("SelectedLanguage"));
    EXPECT_EQ(Preferences::GetString("SelectedLanguage", "en"), "en");
    Preferences::SetString("SelectedLanguage", "ru");
    Preferences::SetString("name", "Ёжик \"quoted\"");
    Preferences::SetString("gone", "x");
    Preferences::DeleteKey("gone");
    ASSERT_TRUE(Preferences::Save());

    // Drops the values in memory; without this the checks below would be answered from there and
    // prove nothing about the file.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "ru");
    EXPECT_EQ(Preferences::GetString("name"), "Ёжик \"quoted\"");
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_FALSE(fs::exists(file + ".tmp")) << "no temporary file is left behind";

    Preferences::SetString("SelectedLanguage", "pt");
    // Reloading without a save discards "pt", so the value from the last save comes back.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "ru") << "unsaved changes are not on disk";
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideWithAWarningAndDefaultsAreUsed) {
    // Damage at three levels: broken syntax, a root that is not an object, and a value that is not
    // a string. One wrong value is enough to set the whole file aside.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"SelectedLanguage\": \"ru\"", "not valid JSON"},
        {"[\"ru\"]", "not a JSON object"},
        {"{\"SelectedLanguage\": 3}", "the value of \"SelectedLanguage\" is not a string"},
    };
    for (auto& [content, why] : cases) {
        SCOPED_TRACE(content);
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << content;
        // Removes the copy left by the previous case, which could otherwise pass for the one this
        // case must produce.
        fs::remove(file + ".bad");
        // Reload does not report the damage itself: the log is captured only afterwards and still
        // gets the warning, so the file is read at the first GetString.
        Preferences::Reload();
        LogCapture log;
        Log::SetEchoToStderr(false);
        EXPECT_EQ(Preferences::GetString("SelectedLanguage", "en"), "en");
        Log::SetEchoToStderr(true);
        EXPECT_EQ(log.Messages(LogLevel::Warning),
                  std::vector<std::string>{"[Preferences] " + file + " is damaged (" + why + "); kept as " +
                                           file + ".bad, using defaults"});
        EXPECT_EQ(ReadAll(file + ".bad"), content) << "the damaged file is kept for inspection";
        EXPECT_FALSE(fs::exists(file));
        // Setting a damaged file aside must not block later saves: a new file is written at the
        // old path and can be read back.
        Preferences::SetString("SelectedLanguage", "pt");
        ASSERT_TRUE(Preferences::Save());
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "pt");
    }
}

TEST_F(PreferencesTest, SaverKilledAtRandomPointsNeverLeavesABrokenFile) {
    // A fixed seed repeats the same save counts on each run, though the exact moment of the kill
    // still depends on scheduling.
    std::mt19937 rng(1234);
    Preferences::SetString("counter", "0");
    // Puts a valid file in place first, so a child killed during its very first save must still
    // leave something readable.
    ASSERT_TRUE(Preferences::Save());
    for (int round = 0; round < 25; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child stays in this endless loop until it is killed or its write fails. It leaves
        // with _exit, so it never goes on to run the parent's checks.
        if (child == 0) {
            close(pipeFds[0]);
            Log::SetEchoToStderr(false);
            // From 2000 bytes in round 0 to 9200 in round 24, so the kill can fall at different
            // points of a write.
            std::string filler(static_cast<size_t>(2000 + round * 300), 'x');  // saves of varying size
            for (int i = 0;; ++i) {
                Preferences::SetString("counter", std::to_string(i));
                Preferences::SetString("filler", filler + std::to_string(i));
                Preferences::Save();
                char b = 1;
                // One byte is sent after each save, which lets the parent count them.
                if (write(pipeFds[1], &b, 1) != 1) _exit(0);
            }
        }
        // The parent has to close its copy of the write end. Otherwise read would not see the end
        // of the pipe if the child died early, and would block.
        close(pipeFds[1]);
        // Let the child finish a random number of saves, then kill it wherever it is.
        int saves = std::uniform_int_distribution<int>(1, 40)(rng);
        char b;
        for (int i = 0; i < saves && read(pipeFds[0], &b, 1) == 1; ++i) {
        }
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing is still writing when the file is read
        // below, and no zombie process remains.
        waitpid(child, nullptr, 0);
        close(pipeFds[0]);

        // The last argument turns exceptions off: bad text gives a discarded value that the next
        // line can test.
        auto doc = nlohmann::json::parse(ReadAll(file), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": the file is not valid JSON";
        // The number itself is not checked, because the file may hold either the save that was cut
        // off or the one before it.
        ASSERT_TRUE(doc.contains("counter") && doc["counter"].is_string()) << "round " << round;
    }
}
