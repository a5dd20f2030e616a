// Five minutes of the soak under CTest: the story from the main menu to the final screen and
// round again by Restart, the pause button and New Game, with random play over it, and never an
// error, a stuck autopilot or growing memory. Headless, the five minutes take a second or two.
// The hour and the window run are in README.md.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/TestPaths.h"
#include "tests/soak/LogWatch.h"
#include "tests/soak/MemorySampler.h"
#include "tests/soak/SoakRun.h"

namespace {

namespace fs = std::filesystem;

struct SoakTest : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-soak-test-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Soak::SoakRun::Options Options(double seconds, uint64_t seed, const std::string& name) {
        Soak::SoakRun::Options o;
        o.seconds = seconds;
        o.seed = seed;
        o.assets = Tests::AssetsDir();
        o.workDir = (dir / name).string();
        return o;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace

TEST_F(SoakTest, FiveMinutesOfPlayRoundTheStoryAgainAndAgain) {
    Soak::SoakRun::Report r = Soak::SoakRun(Options(300.0, 1, "run")).Run();
    SCOPED_TRACE(r.Text());
    EXPECT_TRUE(r.Failures().empty());
    EXPECT_NEAR(r.runTime, 300.0, 0.05);

    // The story really went round: to the final screen, Restart, the pause button and its panel's
    // Main menu in the second round, New Game again, an ad or more on the way.
    EXPECT_GE(r.storiesFinished, 1);
    EXPECT_GE(r.restarts, 1);
    EXPECT_GE(r.pauseReturns, 1);
    EXPECT_GE(r.newGames, 2);
    EXPECT_GE(r.gameStarts, 3);
    EXPECT_GE(r.beats["[Checkpoint] Активируется: checkpoint1"], 3);
    EXPECT_GE(r.beats["[Checkpoint] Активируется: checkpoint6"], 1);
    EXPECT_GE(r.adsShown, 1);
    // And the random hand was busy all along.
    EXPECT_GT(r.randomPlay["taps"], 50);
    EXPECT_GT(r.randomPlay["swipes"], 50);
    EXPECT_GT(r.randomPlay["keys"], 50);
    EXPECT_GT(r.randomPlay["button taps"], 0);
    EXPECT_GT(r.randomPlay["focus losses"], 0);
    EXPECT_GT(r.pausesResumed, 0) << "Escape opened the pause panel and the soak played on";

    if (r.memoryMeaningful) {
        ASSERT_TRUE(r.residentTrend);
        EXPECT_GE(r.residentTrend->earlier.count + r.residentTrend->later.count, 10);
        EXPECT_LE(r.residentTrend->growth(), 0.05) << r.Text();
        EXPECT_TRUE(r.MemoryFlat());
    }
}

// The check tells a leak from the swing of every round: a steady climb lifts the later half of
// the samples, a scene's load and unload (and memory handed back after it) do not.
TEST(MemoryTrend, ALeakFailsTheCheckAndTheSwingOfEveryRoundDoesNot) {
    struct Case {
        const char* what;
        std::vector<size_t> values;
        bool flat;
    };
    const Case cases[] = {
        {"a round's swing", {150, 165, 150, 166, 151, 165, 150, 166}, true},
        {"handed back after a scene change", {160, 150, 165, 149, 166, 150, 164, 149}, true},
        {"a steady climb", {150, 152, 154, 156, 158, 160, 162, 164}, false},
        {"a climb under the swing", {150, 165, 155, 170, 160, 175, 165, 180}, false},
    };
    for (const Case& c : cases) {
        auto trend = Soak::MemorySampler::Trend::Of(c.values);
        ASSERT_TRUE(trend) << c.what;
        EXPECT_EQ(trend->growth() <= 0.05, c.flat) << c.what << ": " << trend->growth();
    }
    EXPECT_FALSE(Soak::MemorySampler::Trend::Of({1, 2, 3})) << "too few samples to tell";
}

// The same seed plays the same run: the same log, line for line; another seed plays another.
TEST_F(SoakTest, TheSeedDecidesTheRun) {
    auto a = Soak::SoakRun(Options(150.0, 7, "a")).Run();
    auto b = Soak::SoakRun(Options(150.0, 7, "b")).Run();
    auto c = Soak::SoakRun(Options(150.0, 8, "c")).Run();
    ASSERT_TRUE(a.started && b.started && c.started);
    std::string logA = Read(a.logFile);
    EXPECT_GT(logA.size(), 500u);
    EXPECT_EQ(logA, Read(b.logFile));
    EXPECT_EQ(a.randomPlay, b.randomPlay);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_NE(logA, Read(c.logFile));
}

// Random taps in the settings change how a swipe turns the view: the autopilot plays the story to
// its end whatever the player set (inverted look, the slowest and the fastest turn).
TEST_F(SoakTest, TheStoryPlaysThroughWhateverTheLookSettings) {
    for (const char* prefs : {R"({"InvertLook": "1", "LookSensitivity": "2"})",
                              R"({"InvertLook": "1", "LookSensitivity": "30"})"}) {
        auto options = Options(240.0, 5, "look");
        options.preferences = prefs;
        options.judgeMemory = false;
        auto r = Soak::SoakRun(options).Run();
        SCOPED_TRACE(std::string(prefs) + "\n" + r.Text());
        EXPECT_EQ(r.stuck, 0);
        EXPECT_GE(r.storiesFinished, 1);
    }
}

// A soak that cannot play fails, and says why: here the Game scene does not load.
TEST_F(SoakTest, AGameThatDoesNotLoadFailsTheRun) {
    fs::path assets = dir / "assets";
    fs::copy(Tests::AssetsDir(), assets, fs::copy_options::recursive);
    std::ofstream(assets / "scenes" / "Game.json") << R"({"objects": [{"name": "Player", "tag": 7}]})";
    auto options = Options(60.0, 1, "broken");
    options.assets = assets.string();
    options.warmupSeconds = 30.0;
    auto r = Soak::SoakRun(options).Run();
    SCOPED_TRACE(r.Text());
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.gameStarts, 0);
    EXPECT_EQ(r.unexpectedErrors.count("scenes/Game.json: objects[0].tag: expected a string, got a number"),
              1u);
    EXPECT_EQ(r.Failures(),
              (std::vector<std::string>{"the story never started", std::to_string(r.unexpectedErrorCount) +
                                                                       " unexpected error line(s)"}));
}

// The log is read while the game writes it: a line still being written is taken once it is whole.
TEST_F(SoakTest, LogWatchSortsLinesAsTheyComplete) {
    const std::string file = (dir / "log.txt").string();
    Soak::LogWatch watch(file, {{"[Ads] Init errors: ", "the test's own"}}, {"[Checkpoint] "});
    watch.Poll();  // no file yet
    std::ofstream(file) << "0.000 info [Checkpoint] Активируется: checkpoint1\n"
                           "0.100 error [Ads] Init errors: offline\n"
                           "0.200 warning [LoadingScreen] No ad controller registered\n"
                           "0.300 error [SceneManager] Scene 'Game' not lo";
    watch.Poll();
    EXPECT_EQ(watch.Count("[Checkpoint] "), 1);
    EXPECT_EQ(watch.expectedErrors().at("[Ads] Init errors: "), 1);
    EXPECT_EQ(watch.warnings().at("[LoadingScreen]"), 1);
    EXPECT_EQ(watch.unexpectedErrorCount(), 0) << "half a line is not read yet";

    std::ofstream(file, std::ios::app)
        << "aded\n  at frame 12\n0.400 error [SceneManager] Scene 'Game' not loaded\n";
    watch.Poll();
    watch.Poll();
    EXPECT_EQ(watch.unexpectedErrorCount(), 2);
    EXPECT_EQ(watch.unexpectedErrors().at("[SceneManager] Scene 'Game' not loaded"), 2);
    EXPECT_EQ(watch.lines(), 5);
}
