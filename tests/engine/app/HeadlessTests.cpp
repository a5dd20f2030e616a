#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/files/FileLimits.h"
#include "engine/files/FileRequest.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneManager.h"
#include "tests/TempAssets.h"
#include "tests/engine/scene/TestComponents.h"

using namespace Engine;

TEST(CommandLine, ParsesEveryOption) {
    auto c = CommandLine::Parse({"--headless",  "--scene",       "Game",
                                 "--seconds",   "2.5",           "--frames",
                                 "10",          "--input",       "play.txt",
                                 "--window",    "800x600",       "--assets",
                                 "a",           "--prefs",       "p.json",
                                 "--log",       "l.txt",         "--lang",
                                 "ru",          "--seed",        "42",
                                 "--mute",      "--touch",       "--ads",
                                 "off",         "--gles",        "--render-scale",
                                 "0.6",         "--until-scene", "Menu",
                                 "--safe-area", "132,0,40,63"});
    ASSERT_TRUE(c.ok()) << c.error;
    EXPECT_EQ(c.mode, CommandLine::Mode::Play);
    EXPECT_TRUE(c.headless && c.mute && c.touch && c.gles);
    EXPECT_EQ(c.scene, "Game");
    EXPECT_EQ(c.untilScene, "Menu");
    // seconds, frames, seed and renderScale are optional and hold a value only when one is given,
    // hence the dereference.
    EXPECT_DOUBLE_EQ(*c.seconds, 2.5);
    EXPECT_EQ(*c.frames, 10);
    EXPECT_EQ(c.inputFile, "play.txt");
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 600);
    // Four strings are compared in one go: a, p.json, l.txt and ru join to ap.jsonl.txtru, so a
    // value stored in the wrong field changes the result.
    EXPECT_EQ(c.assets + c.prefs + c.log + c.lang, "ap.jsonl.txtru");
    EXPECT_EQ(*c.seed, 42u);
    EXPECT_EQ(c.ads, "off");
    EXPECT_FLOAT_EQ(*c.renderScale, 0.6f);
    EXPECT_FALSE(CommandLine::Parse({}).renderScale) << "none given: the saved setting applies";
    EXPECT_EQ((std::vector<int>{c.safeLeft, c.safeTop, c.safeRight, c.safeBottom}),
              (std::vector<int>{132, 0, 40, 63}));

    // validate is a bare word, not a dashed option, and what follows it is taken as the file list.
    // A bare word such as stray, below, is refused as an unknown option.
    auto v = CommandLine::Parse({"validate", "a.json", "b.json"});
    EXPECT_EQ(v.mode, CommandLine::Mode::Validate);
    EXPECT_EQ(v.validateFiles, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(CommandLine::Parse({"--version"}).mode, CommandLine::Mode::Version);
    EXPECT_EQ(CommandLine::Parse({"--help"}).mode, CommandLine::Mode::Help);
}

TEST(CommandLine, BadOptionsAreErrors) {
    // The word after an option is taken as its value even with a leading dash, so --seconds -1
    // fails as a bad number and not as an unknown option. An empty value counts as a missing one,
    // as --scene shows.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "soon"}, "--seconds expects a number of seconds, got 'soon'"},
        {{"--seconds", "-1"}, "--seconds expects a number of seconds, got '-1'"},
        {{"--frames", "1.5"}, "--frames expects a whole number, got '1.5'"},
        {{"--window", "800"}, "--window expects WxH (e.g. 1280x720), got '800'"},
        {{"--window", "0x600"}, "--window expects WxH (e.g. 1280x720), got '0x600'"},
        {{"--ads", "always"}, "--ads expects sandbox, off or fail, got 'always'"},
        {{"--render-scale", "2"}, "--render-scale expects a number from 0.5 to 1, got '2'"},
        {{"--render-scale", "half"}, "--render-scale expects a number from 0.5 to 1, got 'half'"},
        {{"--safe-area", "10,0,10"},
         "--safe-area expects four pixel insets L,T,R,B (e.g. 0,0,0,0), got '10,0,10'"},
        {{"--safe-area", "1,2,3,4,5"},
         "--safe-area expects four pixel insets L,T,R,B (e.g. 0,0,0,0), got '1,2,3,4,5'"},
        {{"--safe-area", "-1,0,0,0"},
         "--safe-area expects four pixel insets L,T,R,B (e.g. 0,0,0,0), got '-1,0,0,0'"},
        {{"--safe-area", "a,0,0,0"},
         "--safe-area expects four pixel insets L,T,R,B (e.g. 0,0,0,0), got 'a,0,0,0'"},
        {{"--scene", ""}, "--scene needs a value"},
        {{"--fly"}, "unknown option '--fly'"},
        {{"stray"}, "unknown option 'stray'"},
    };
    for (auto& [args, error] : cases)
        EXPECT_EQ(CommandLine::Parse(args).error, error) << args[0];
}

namespace {
// Starts a background load when it starts and notes the frame it began in.
class AsyncStarter : public Component {
public:
    // -1 means it has not happened yet, here and in the components below.
    long long started = -1;
    void onFirstFrame() override {
        started = Time::frameCount();
        SceneManager::LoadSceneAsync("Other");
    }
    static void Describe(ClassBuilder<AsyncStarter>&) {}
};

// Notes the frame its scene became active in.
class Arrival : public Component {
public:
    long long frame = -1;
    void onCreated() override { frame = Time::frameCount(); }
    static void Describe(ClassBuilder<Arrival>&) {}
};

// Reads a file when it starts and notes the frames of the start and of the completion.
class Reader : public Component {
public:
    FileRequest request;
    long long started = -1, done = -1;
    void onFirstFrame() override {
        started = Time::frameCount();
        request = FileRequest::Read("scenes/Other.json", FileLimits::kScene);
    }
    void onFrame() override {
        if (done < 0 && request.isDone()) done = Time::frameCount();
    }
    static void Describe(ClassBuilder<Reader>&) {}
};

// Pauses its World, as an ad on screen does, once `at` seconds of game time have passed.
class Pauser : public Component {
public:
    float at = 0.5f;
    void onFrame() override {
        // Time is a sum of frame steps and can land a hair under the limit. Thirty frames of 1/60
        // s should give 0.5; without the 1e-6, a sum just below that would put the pause off to
        // frame 31.
        if (Time::time() + 1e-6 >= at) world().SetPaused(true);
    }
    static void Describe(ClassBuilder<Pauser>& c) { c.Field("at", &Pauser::at); }
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // Boot is listed first and is where a run without --scene starts. Tests that need other
        // content write over these files before they create their Runner.
        assets.Write("scenes.json", R"(["scenes/Boot.json", "scenes/Other.json"])");
        assets.Write("scenes/Boot.json",
                     R"({"objects": [{"id": "boot", "components": [{"type": "Recorder"}]}]})");
        assets.Write("scenes/Other.json", R"({"objects": [{"id": "other"}]})");
    }
    void TearDown() override { Log::SetEchoToStderr(true); }
    CommandLine Options(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        auto c = CommandLine::Parse(args);
        // A failed ASSERT returns without a value, so a function that returns a CommandLine has to
        // use EXPECT.
        EXPECT_TRUE(c.ok()) << c.error;
        return c;
    }
    IoTest::TempAssets assets;
    LogCapture log;
};
}  // namespace

TEST_F(HeadlessTest, RunsFromTheBootSceneForTheGivenFramesOrSeconds) {
    Runner frames(Options({"--frames", "7"}));
    EXPECT_EQ(frames.Run(), 0);
    EXPECT_EQ(frames.world().frameCount(), 7);
    EXPECT_EQ(frames.world().activeScene().name(), "Boot");

    Runner seconds(Options({"--scene", "Other", "--seconds", "0.5"}));
    EXPECT_EQ(seconds.Run(), 0);
    EXPECT_NEAR(seconds.world().time(), 0.5, 1e-6);
    EXPECT_EQ(seconds.world().activeScene().name(), "Other");
}

TEST_F(HeadlessTest, FileReadsCompleteInTheFrameAfterTheyStartHoweverFastFramesRun) {
    assets.Write("scenes/Boot.json", R"({"objects": [{"id": "boot", "components": [{"type": "Reader"}]}]})");
    // Repeated because a completion tied to real disk speed would land in different frames from
    // run to run. With the frame fixed by rule, done is started + 1 each time.
    for (int run = 0; run < 20; ++run) {
        Runner runner(Options({"--frames", "5"}));
        ASSERT_EQ(runner.Run(), 0);
        auto* reader = runner.world().FindFirst<Reader>();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->done, reader->started + 1) << "run " << run;
        EXPECT_TRUE(reader->request.succeeded());
    }
}

TEST_F(HeadlessTest, BackgroundLoadsTakeTheSameFramesOnEveryRun) {
    assets.Write("scenes/Boot.json",
                 R"({"objects": [{"id": "boot", "components": [{"type": "AsyncStarter"}]}]})");
    assets.Write("scenes/Other.json",
                 R"({"objects": [{"id": "other", "components": [{"type": "Arrival"}]}]})");
    for (int run = 0; run < 20; ++run) {
        Runner runner(Options({"--frames", "3"}));
        ASSERT_EQ(runner.Run(), 0);
        auto* arrival = runner.world().FindFirst<Arrival>();
        ASSERT_NE(arrival, nullptr) << "run " << run;
        // Requested in frame 1's onFirstFrame, parsed and built by that frame's scene stage.
        EXPECT_EQ(arrival->frame, 1) << "run " << run;
    }
}

TEST_F(HeadlessTest, WindowOptionSetsTheHeadlessScreenSize) {
    Runner runner(Options({"--frames", "1", "--window", "800x480"}));
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 480);
    // Screen is shared between runs and still holds 800x480 here, so a run without --window has to
    // set 1280x720 anew.
    Runner byDefault(Options({"--frames", "1"}));
    ASSERT_EQ(byDefault.Run(), 0);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
}

TEST_F(HeadlessTest, TouchOptionMakesTheMouseAFingerHeadlessToo) {
    // Touch on comes first, so the second run also shows the mode being cleared: Input keeps it
    // outside the Runner.
    for (bool touch : {true, false}) {
        Runner runner(Options(touch ? std::vector<std::string>{"--frames", "1", "--touch"}
                                    : std::vector<std::string>{"--frames", "1"}));
        ASSERT_EQ(runner.Run(), 0);
        EXPECT_EQ(Input::touchMode(), touch);
    }
}

TEST_F(HeadlessTest, ReplaysAnInputScriptUntilItQuits) {
    assets.Write("play.txt", "0.1 call Recorder Hit\n0.2 dump boot\n0.25 quit\n");
    // --seconds 100 is only a backstop: the quit at 0.25 s must end the run first, so the time
    // stays under 0.3.
    Runner runner(Options({"--input", assets.root() + "/play.txt", "--seconds", "100"}));
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_LT(runner.world().time(), 0.3);
    EXPECT_EQ(runner.world().FindFirst<IoTest::Recorder>()->hits, 1);
    EXPECT_EQ(log.Count("[Dump] boot {"), 1);
}

TEST_F(HeadlessTest, ScriptTimesAndSecondsCountTheRunClockThroughAPause) {
    // The World pauses for good at 0.5 s of game time. --frames only stops a run that would
    // otherwise never end.
    assets.Write("scenes/Boot.json", R"({"objects": [{"id": "boot", "components": [
        {"type": "Recorder"}, {"type": "Pauser", "at": 0.5}]}]})");
    // These lines lie behind the pause at 0.5. Timed by game time, the call, the dump and the quit
    // would never come due.
    assets.Write("play.txt", "1.0 call Recorder Hit\n1.0 dump boot\n1.5 quit\n");
    Runner scripted(Options({"--input", assets.root() + "/play.txt", "--frames", "1000"}));
    EXPECT_EQ(scripted.Run(), 0);
    EXPECT_TRUE(scripted.world().paused());
    EXPECT_EQ(scripted.world().FindFirst<IoTest::Recorder>()->hits, 1) << "a call behind the pause";
    EXPECT_EQ(log.Count("[Dump] boot {"), 1);
    EXPECT_TRUE(scripted.world().quitRequested());
    // 1.5 s are 90 frames of 1/60 s. The quit falls due once those have run, so frame 91 is the
    // one that reads it and is the last.
    EXPECT_EQ(scripted.framesRun(), 91) << "quit due at 1.5 s of run time, read in frame 91";
    EXPECT_NEAR(scripted.world().time(), 0.5, 1e-6) << "game time stood still";

    Runner timed(Options({"--seconds", "2", "--frames", "1000"}));
    EXPECT_EQ(timed.Run(), 0);
    // 2 s * 60 = 120 frames, of which only the first 30 or so move game time.
    EXPECT_EQ(timed.framesRun(), 120);
    EXPECT_NEAR(timed.runTime(), 2.0, 1e-6);
    EXPECT_NEAR(timed.world().time(), 0.5, 1e-6);
}

TEST_F(HeadlessTest, WithoutAPauseTheRunClockIsGameTime) {
    Runner runner(Options({"--seconds", "3"}));
    ASSERT_EQ(runner.Run(), 0);
    // 3 s * 60 = 180 frames. With no pause, both clocks add up the same steps and have to come out
    // equal to the last bit, so the next check allows no tolerance.
    EXPECT_EQ(runner.framesRun(), 180);
    EXPECT_EQ(runner.runTime(), runner.world().time()) << "exactly, so existing scripts keep their meaning";
}

TEST_F(HeadlessTest, UntilSceneEndsTheRunWithTheFirstFrameThatShowsIt) {
    assets.Write("scenes/Boot.json",
                 R"({"objects": [{"id": "boot", "components": [{"type": "AsyncStarter"}]}]})");
    Runner runner(Options({"--until-scene", "Other", "--frames", "100"}));
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(runner.world().activeScene().name(), "Other");
    const long long shown = runner.framesRun();
    EXPECT_LT(shown, 100);
    EXPECT_EQ(log.Count("[Runner] Scene shown: Other (frame " + std::to_string(shown) + ")"), 1);
    // Runs are repeatable, so a second run cut one frame shorter shows the state just before the
    // scene changed.
    Runner before(Options({"--frames", std::to_string(shown - 1)}));
    ASSERT_EQ(before.Run(), 0);
    EXPECT_EQ(before.world().activeScene().name(), "Boot") << "the frame before still showed the boot scene";

    Runner already(Options({"--scene", "Other", "--until-scene", "Other", "--frames", "100"}));
    ASSERT_EQ(already.Run(), 0);
    EXPECT_EQ(already.framesRun(), 1) << "the first scene is shown by the first frame";
}

TEST_F(HeadlessTest, BadStartsEndWithAnErrorNotACrash) {
    assets.Write("bad.txt", "0.1 call Recorder Hit\nlater quit\n");
    Runner badScript(Options({"--input", assets.root() + "/bad.txt"}));
    EXPECT_EQ(badScript.Run(), 1);
    EXPECT_TRUE(log.Contains("[Input] " + assets.root() + "/bad.txt:2: expected a game time"));

    Runner badScene(Options({"--scene", "Nowhere", "--frames", "1"}));
    EXPECT_EQ(badScene.Run(), 1);
    EXPECT_TRUE(log.Contains("[SceneManager] Scene 'Nowhere' is not in the scene list"));

    // The name is looked up in the scene list rather than waited for: a misspelt one would never
    // be shown, and the run would go on to its other limit.
    Runner badUntil(Options({"--until-scene", "Nowhere", "--frames", "1"}));
    EXPECT_EQ(badUntil.Run(), 1);
    EXPECT_TRUE(log.Contains("[Runner] --until-scene: no scene named Nowhere in the scene list"));

    assets.Write("scenes/Boot.json", "{\"objects\": [");
    Runner brokenBoot(Options({"--frames", "1"}));
    EXPECT_EQ(brokenBoot.Run(), 1);
    EXPECT_TRUE(log.Contains("scenes/Boot.json: line 1, column 14: malformed JSON"));
}

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterHeadlessTestClasses() {
    Engine::Registry::Add<AsyncStarter>();
    Engine::Registry::Add<Arrival>();
    Engine::Registry::Add<Reader>();
    Engine::Registry::Add<Pauser>();
}
}  // namespace Tests
