#include "engine/files/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/files/LocalFile.h"
#include "tests/Platform.h"
#include "tests/TempAssets.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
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

    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "ru");
    EXPECT_EQ(Preferences::GetString("name"), "Ёжик \"quoted\"");
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_FALSE(fs::exists(file + ".tmp")) << "no temporary file is left behind";

    Preferences::SetString("SelectedLanguage", "pt");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "ru") << "unsaved changes are not on disk";
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideWithAWarningAndDefaultsAreUsed) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"SelectedLanguage\": \"ru\"", "not valid JSON"},
        {"[\"ru\"]", "not a JSON object"},
        {"{\"SelectedLanguage\": 3}", "the value of \"SelectedLanguage\" is not a string"},
    };
    for (auto& [content, why] : cases) {
        SCOPED_TRACE(content);
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << content;
        fs::remove(file + ".bad");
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
        Preferences::SetString("SelectedLanguage", "pt");
        ASSERT_TRUE(Preferences::Save());
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "pt");
    }
}

TEST_F(PreferencesTest, SaverKilledAtRandomPointsNeverLeavesABrokenFile) {
    BREVMOOR_NEEDS_PROCESSES();
    std::mt19937 rng(1234);
    Preferences::SetString("counter", "0");
    ASSERT_TRUE(Preferences::Save());
    for (int round = 0; round < 25; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            Log::SetEchoToStderr(false);
            std::string filler(static_cast<size_t>(2000 + round * 300), 'x');  // saves of varying size
            for (int i = 0;; ++i) {
                Preferences::SetString("counter", std::to_string(i));
                Preferences::SetString("filler", filler + std::to_string(i));
                Preferences::Save();
                char b = 1;
                if (write(pipeFds[1], &b, 1) != 1) _exit(0);
            }
        }
        close(pipeFds[1]);
        // Let the child finish a random number of saves, then kill it wherever it is.
        int saves = std::uniform_int_distribution<int>(1, 40)(rng);
        char b;
        for (int i = 0; i < saves && read(pipeFds[0], &b, 1) == 1; ++i) {
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(pipeFds[0]);

        auto doc = nlohmann::json::parse(ReadAll(file), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": the file is not valid JSON";
        ASSERT_TRUE(doc.contains("counter") && doc["counter"].is_string()) << "round " << round;
    }
}

namespace {
// Fails the whole run instead of hanging it if a read blocks.
struct Deadline {
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
};
}  // namespace

TEST_F(PreferencesTest, WhatIsNotASmallRegularFileIsReportedAndLeftAlone) {
    BREVMOOR_NEEDS_PROCESSES();
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& f) { fs::create_directories(f); },
         "not a regular file (a directory)"},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
         "not a regular file (a FIFO)"},
        {"a 200 MB file",
         [](const std::string& f) {
             std::ofstream(f) << "{}";
             fs::resize_file(f, 200u << 20);  // sparse: nothing is written
         },
         "the file is 209715200 bytes, more than the limit of 1048576"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(file).parent_path());
        fs::create_directories(fs::path(file).parent_path());
        c.make(file);
        auto kind = fs::symlink_status(file).type();
        Preferences::Reload();
        LogCapture log;
        Log::SetEchoToStderr(false);
        Deadline deadline(20);
        EXPECT_EQ(Preferences::GetString("SelectedLanguage", "en"), "en");
        Preferences::SetString("SelectedLanguage", "ru");
        EXPECT_FALSE(Preferences::Save());
        Log::SetEchoToStderr(true);
        EXPECT_EQ(log.Messages(LogLevel::Warning),
                  std::vector<std::string>{"[Preferences] cannot read " + file + ": " + c.reason +
                                           "; using defaults, and the file is left alone"});
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{"[Preferences] cannot save " + file + ": " + c.reason +
                                           "; it is left as it is"});
        EXPECT_EQ(fs::symlink_status(file).type(), kind) << "never renamed nor replaced";
        EXPECT_FALSE(fs::exists(file + ".bad"));
        EXPECT_EQ(
            std::distance(fs::directory_iterator(fs::path(file).parent_path()), fs::directory_iterator()), 1)
            << "no temporary file is left beside it";
    }
}

TEST_F(PreferencesTest, ReadOnlyFileIsReadButNeverReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"SelectedLanguage\": \"ru\"}", "ru"},
        {"{\"SelectedLanguage\": ", "en"},  // damaged too: still not moved aside
    };
    for (auto& [content, language] : cases) {
        SCOPED_TRACE(content);
        fs::create_directories(fs::path(file).parent_path());
        fs::remove(file);
        std::ofstream(file) << content;
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Preferences::Reload();
        LogCapture log;
        Log::SetEchoToStderr(false);
        EXPECT_EQ(Preferences::GetString("SelectedLanguage", "en"), language);
        Preferences::SetString("SelectedLanguage", "pt");
        EXPECT_FALSE(Preferences::Save()) << "even for root, who could write it";
        EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "pt") << "the change lasts for this run";
        Log::SetEchoToStderr(true);
        ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
        EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("read-only"), std::string::npos);
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{"[Preferences] cannot save " + file +
                                           ": the file is read-only; it is left as it is"});
        EXPECT_EQ(ReadAll(file), content);
        EXPECT_FALSE(fs::exists(file + ".bad"));
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(PreferencesTest, FileThatTurnsIntoSomethingElseBeforeASaveIsNotReplaced) {
    Preferences::SetString("SelectedLanguage", "ru");
    ASSERT_TRUE(Preferences::Save());
    fs::remove(file);
    fs::create_directory(file);
    LogCapture log;
    Log::SetEchoToStderr(false);
    EXPECT_FALSE(Preferences::Save());
    Log::SetEchoToStderr(true);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"[Preferences] cannot save " + file +
                                       ": it is a directory, not a regular file; it is left as it is"});
}

TEST_F(PreferencesTest, TwoProcessesSavingOneFileNeverLeaveItBrokenForAReader) {
    BREVMOOR_NEEDS_PROCESSES();
    Preferences::SetString("writer", "none");
    ASSERT_TRUE(Preferences::Save());
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEchoToStderr(false);
            std::string filler(3000, static_cast<char>('a' + writer));
            for (int i = 0;; ++i) {
                Preferences::SetString("writer", std::to_string(writer));
                Preferences::SetString("filler", filler + std::to_string(i));
                Preferences::Save();
            }
        }
        children.push_back(child);
    }
    int reads = 0, broken = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end) {
        auto doc = nlohmann::json::parse(ReadAll(file), nullptr, false);
        ++reads;
        if (doc.is_discarded() || !doc.contains("writer")) ++broken;
    }
    for (pid_t c : children) {
        kill(c, SIGKILL);
        waitpid(c, nullptr, 0);
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 100);
}

namespace {
// Lines of one level a call logs, with the echo to stderr held back.
template <class F>
std::vector<std::string> Logged(LogLevel level, F&& call) {
    LogCapture log;
    Log::SetEchoToStderr(false);
    call();
    Log::SetEchoToStderr(true);
    return log.Messages(level);
}
}  // namespace

// A player who keeps the file elsewhere links to it: the link stays a link and the file it leads
// to is what is read and replaced, when it sits in a folder of the player's.
TEST_F(PreferencesTest, ASymbolicLinkStaysALinkAndItsFileIsReadAndReplaced) {
    const fs::path folder = fs::path(file).parent_path(), real = folder / "real";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* read;     // the value read at load ("" for none)
        const char* warning;  // a fragment of the one warning, or nullptr for none
        const char* target;   // the file the save writes
    };
    const Case cases[] = {
        {"a link to a file",
         [&] {
             std::ofstream(real / "prefs.json") << R"({"SelectedLanguage": "ru"})";
             fs::create_symlink("real/prefs.json", file);
         },
         "ru", nullptr, "real/prefs.json"},
        {"a link to a link to a file",
         [&] {
             std::ofstream(real / "prefs.json") << R"({"SelectedLanguage": "ru"})";
             fs::create_symlink(real / "prefs.json", real / "middle.json");
             fs::create_symlink("real/middle.json", file);
         },
         "ru", nullptr, "real/prefs.json"},
        {"a link to a damaged file",
         [&] {
             std::ofstream(real / "prefs.json") << R"({"SelectedLanguage": )";
             fs::create_symlink("real/prefs.json", file);
         },
         "", "real/prefs.json is damaged (not valid JSON); kept as ", "real/prefs.json"},
        {"a link to nothing yet", [&] { fs::create_symlink(real / "prefs.json", file); }, "", nullptr,
         "real/prefs.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(real);
        c.make();
        Preferences::Reload();
        auto warnings =
            Logged(LogLevel::Warning, [&] { EXPECT_EQ(Preferences::GetString("SelectedLanguage"), c.read); });
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
            EXPECT_TRUE(fs::exists(real / "prefs.json.bad")) << "the file kept aside, not the link";
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{});
        }
        EXPECT_TRUE(fs::is_symlink(file));
        Preferences::SetString("SelectedLanguage", "pt");
        ASSERT_TRUE(Preferences::Save());
        EXPECT_TRUE(fs::is_symlink(file)) << "the link stays a link";
        EXPECT_EQ(nlohmann::json::parse(ReadAll((folder / c.target).string()))["SelectedLanguage"], "pt");
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "pt");
    }
}

TEST_F(PreferencesTest, ALinkIntoAFolderNotThePlayersOrInALoopIsRefused) {
    const fs::path folder = fs::path(file).parent_path();
    // As root every folder is the player's but one given away; otherwise a system folder is not.
    const bool root = LocalFile::OwnUserId() == 0;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"another's folder",
         [&] {
             fs::create_directories(folder / "theirs");
             std::ofstream(folder / "theirs" / "prefs.json") << R"({"SelectedLanguage": "ru"})";
             if (root) {
                 ASSERT_EQ(::chown((folder / "theirs").c_str(), 65534, 65534), 0);
             }
             fs::create_symlink(
                 root ? folder / "theirs" / "prefs.json" : fs::path("/etc/brevmoor-prefs.json"), file);
         },
         ", in a folder that is not yours"},
        {"a loop",
         [&] {
             fs::create_symlink("b.json", folder / "a.json");
             fs::create_symlink("a.json", folder / "b.json");
             fs::create_symlink("a.json", file);
         },
         "it leads through more than 8 symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make();
        const auto before = fs::read_symlink(file);
        Preferences::Reload();
        auto warnings = Logged(LogLevel::Warning,
                               [&] { EXPECT_EQ(Preferences::GetString("SelectedLanguage", "en"), "en"); });
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("[Preferences] cannot use " + file + ": ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        Preferences::SetString("SelectedLanguage", "pt");
        auto errors = Logged(LogLevel::Error, [&] { EXPECT_FALSE(Preferences::Save()); });
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(fs::read_symlink(file), before) << "never renamed nor replaced";
    }
}

// Two game processes share the file: each save keeps what the other saved meanwhile, and the
// keys it set or deleted itself win.
TEST_F(PreferencesTest, ASaveMergesOntoWhatAnotherProcessSavedMeanwhile) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << R"({"Gone": "old", "Theirs": "old", "Both": "old"})";
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("Gone"), "old");
    Preferences::SetString("Mine", "1");
    Preferences::DeleteKey("Gone");
    Preferences::SetString("Both", "mine");

    if (Tests::kUnderNode) {
        // No second process under Node: the file is left as the other's save would leave it.
        std::ofstream(file) << R"({"Gone": "old", "Theirs": "new", "Both": "theirs"})";
    } else {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEchoToStderr(false);
            Preferences::Reload();
            Preferences::SetString("Theirs", "new");
            Preferences::SetString("Both", "theirs");
            _exit(Preferences::Save() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    ASSERT_TRUE(Preferences::Save());
    const auto expected = nlohmann::json{{"Mine", "1"}, {"Theirs", "new"}, {"Both", "mine"}};
    EXPECT_EQ(nlohmann::json::parse(ReadAll(file)), expected);
    EXPECT_EQ(Preferences::GetString("Theirs"), "new") << "the store holds what it saved";

    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(nlohmann::json::parse(ReadAll(file)), nlohmann::json::object()) << "delete all means all";
}

TEST_F(PreferencesTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAtTheNextLoad) {
    const fs::path folder = fs::path(file).parent_path();
    fs::create_directories(folder);
    std::ofstream(file) << R"({"SelectedLanguage": "ru"})";
    const std::vector<std::string> stale = {"preferences.json.tmp-a1B2c3", "preferences.json.tmp-XXXXXX"};
    const std::vector<std::string> others = {"preferences.json.tmp-toolong1", "other.json.tmp-a1B2c3",
                                             "preferences.json.bad"};
    for (const auto& name : stale)
        std::ofstream(folder / name) << R"({"SelectedLanguage": )";
    for (const auto& name : others)
        std::ofstream(folder / name) << "keep";
    Preferences::Reload();
    LogCapture log;
    Log::SetEchoToStderr(false);
    EXPECT_EQ(Preferences::GetString("SelectedLanguage"), "ru");
    Log::SetEchoToStderr(true);
    for (const auto& name : stale)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : others)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(log.Messages(LogLevel::Info),
              std::vector<std::string>{"[Preferences] removed 2 temporary file(s) an interrupted save left "
                                       "beside " +
                                       file});
}
