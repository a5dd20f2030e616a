#include "engine/input/InputScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputScriptPlayer.h"
#include "tests/Platform.h"
#include "tests/TempAssets.h"
#include "tests/engine/scene/TestComponents.h"

using namespace Engine;

TEST(InputScript, ParsesEveryKindOfLineInTimeOrder) {
    auto s = InputScript::Parse(R"(# a comment line
0.5  key W down
2.0  touch 1 down 200 500   # trailing comment
2.1  touch 1 move 260.5 500
3.0  mouse move 10 -4
3.5  click 960 900
4.0  screenshot shots/out.png
1.0  call Recorder SetLabel hello world
1.0  call Recorder Hit
6.0  dump /Player/Hand
9.0  quit
)",
                                "play.txt");
    ASSERT_TRUE(s.ok()) << s.errors[0];
    ASSERT_EQ(s.events.size(), 10u);
    std::vector<int> lines;
    for (auto& e : s.events)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 8, 9, 3, 4, 5, 6, 7, 10, 11})) << "stable time order";
    EXPECT_EQ(s.events[0].key, "W");
    EXPECT_TRUE(s.events[0].down);
    EXPECT_EQ(std::get<std::string>(s.events[1].arg), "hello world");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.events[2].arg));
    EXPECT_EQ(s.events[4].phase, TouchPhase::Move);
    EXPECT_FLOAT_EQ(s.events[4].x, 260.5f);
    EXPECT_FLOAT_EQ(s.events[5].y, -4.f);
    EXPECT_EQ(s.events[7].path, "shots/out.png");
    EXPECT_EQ(s.events[8].target, "/Player/Hand");
}

TEST(InputScript, BadLinesAreErrorsNamingTheLine) {
    auto s = InputScript::Parse(R"(soon key W down
1.0
1.0 key W sideways
1.0 touch one down 1 2
1.0 mouse move 1
1.0 jump
-1 quit
1.0 screenshot ../../etc/out.png
1.0 screenshot /tmp/out.png
1.0 call Recorder
1.0 quit now
1.0 key W up
)",
                                "bad.txt");
    EXPECT_EQ(s.errors, (std::vector<std::string>{
                            "bad.txt:1: expected a game time in seconds, got 'soon'",
                            "bad.txt:2: missing event after the time",
                            "bad.txt:3: expected 'key <name> down|up'",
                            "bad.txt:4: expected 'touch <id> down|move|up <x> <y>'",
                            "bad.txt:5: expected 'mouse move <dx> <dy>'",
                            "bad.txt:6: unknown event 'jump'",
                            "bad.txt:7: expected a game time in seconds, got '-1'",
                            "bad.txt:8: screenshot path must be relative and stay below the working folder: "
                            "'../../etc/out.png'",
                            "bad.txt:9: screenshot path must be relative and stay below the working folder: "
                            "'/tmp/out.png'",
                            "bad.txt:10: expected 'call <Type> <Method> [argument]'",
                            "bad.txt:11: 'quit' takes nothing after it",
                        }));
    EXPECT_EQ(s.events.size(), 1u) << "good lines are still read";
}

TEST(InputScript, ErrorsQuoteAShortEscapedExcerptOfTheLine) {
    std::string huge(10 << 20, '9');
    auto s =
        InputScript::Parse(huge + "x key W down\n1.0 \x1B[2Jjump\n1.0 screenshot \x07/../x.png\n", "f.txt");
    ASSERT_EQ(s.errors.size(), 3u);
    EXPECT_EQ(s.errors[0], "f.txt:1: expected a game time in seconds, got '" +
                               std::string(Log::kExcerptBytes, '9') + "…'");
    EXPECT_EQ(s.errors[1], "f.txt:2: unknown event '\\x1B[2Jjump'");
    EXPECT_EQ(
        s.errors[2],
        "f.txt:3: screenshot path must be relative and stay below the working folder: '\\x07/../x.png'");
}

TEST(InputScript, LoadSaysWhyAFileCannotBeReadAndRefusesOversizedOnes) {
    BREVMOOR_NEEDS_PROCESSES();
    IoTest::TempAssets dir;
    std::string big = dir.root() + "/big.txt";
    std::ofstream(big) << "1.0 quit\n";
    std::filesystem::resize_file(big, InputScript::kMaxFileBytes + 1);
    const std::pair<std::string, std::string> cases[] = {
        {dir.root() + "/none.txt", "No such file or directory"},
        {dir.root(), "not a regular file (a directory)"},
        {big, "the file is 4194305 bytes, more than the limit of 4194304"},
        {"/dev/zero", "more than the limit of 4194304 bytes"},  // endless: read up to the limit only
    };
    for (auto& [path, why] : cases) {
        auto s = InputScript::Load(path);
        EXPECT_EQ(s.errors, std::vector<std::string>{path + ": cannot read the input script: " + why});
        EXPECT_TRUE(s.events.empty());
    }

    // A script piped in still plays.
    std::string fifo = dir.root() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "0.5 key W down\n1.0 quit\n"; });
    auto piped = InputScript::Load(fifo);
    writer.join();
    EXPECT_TRUE(piped.ok());
    EXPECT_EQ(piped.events.size(), 2u);
}

TEST(InputScriptPlayer, RunsCallsDumpsAndQuitAtTheirTimesAndHandsOnTheRest) {
    World world;
    SceneObject& player = world.CreateObject("Player");
    player.SetId("player");
    player.transform().SetPosition({1, 2, 3});
    auto* r = player.AddComponent<IoTest::Recorder>();
    r->label = "p";
    auto script = InputScript::Parse(R"(0.05 call Recorder Hit
0.05 key Space down
0.10 call Recorder SetLabel "two words"
0.10 call Recorder Missing
0.10 call Nobody Hit
0.20 dump player
0.20 dump /Nowhere
0.30 quit
)",
                                     "s.txt");
    ASSERT_TRUE(script.ok());
    InputScriptPlayer playerScript(world, std::move(script));
    std::vector<std::string> keys;
    playerScript.SetHandler(InputEventKind::Key, [&](const InputEvent& e) {
        keys.push_back(e.key + "@" + std::to_string(world.frameCount()));
    });
    LogCapture log;
    Log::SetEchoToStderr(false);
    world.StepFrames(3);  // game time 0.05 is reached at the end of the third frame
    EXPECT_EQ(r->hits, 0);
    world.Step(1.f / 60);
    EXPECT_EQ(r->hits, 1) << "due events run at the start of the next frame";
    EXPECT_EQ(keys, (std::vector<std::string>{"Space@3"}));
    int frames = 4;
    while (!world.quitRequested() && frames < 100) {
        world.Step(1.f / 60);
        ++frames;
    }
    Log::SetEchoToStderr(true);
    EXPECT_EQ(frames, 19) << "quit is due at 0.30 s, read at the start of frame 19";
    EXPECT_EQ(r->lastArg, "two words");
    auto errors = log.Messages(LogLevel::Error);
    EXPECT_EQ(errors, (std::vector<std::string>{"[Input] s.txt:4: Recorder has no callable method 'Missing'",
                                                "[Input] s.txt:5: no component Nobody to call Hit",
                                                "[Dump] /Nowhere not found"}));
    auto infos = log.Messages(LogLevel::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].substr(0, 14), "[Dump] player ");
    auto dump = Json::parse(infos[0].substr(14));
    EXPECT_EQ(dump["activeInHierarchy"], true);
    EXPECT_EQ(dump["position"], Json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(dump["components"][0]["type"], "Recorder");
    EXPECT_EQ(dump["components"][0]["label"], "p");
    EXPECT_EQ(dump["components"][0]["state"]["hits"], 1);
}

// A script's call of a getter logs its value; a number its parameter cannot hold is refused with
// an error instead of reaching the method wrapped.
TEST(InputScriptPlayer, CallsLogWhatGettersReturnAndRefuseNumbersOutOfRange) {
    World world;
    auto* r = world.CreateObject("Player").AddComponent<IoTest::Recorder>();
    auto script = InputScript::Parse(R"(0.0 call Recorder Hit
0.0 call Recorder SetCount 4294967297
0.0 call Recorder SetCount 12
0.0 call Recorder HitCount
0.0 call Recorder Hit
)",
                                     "s.txt");
    ASSERT_TRUE(script.ok());
    InputScriptPlayer player(world, std::move(script));
    LogCapture log;
    Log::SetEchoToStderr(false);
    world.StepFrames(2);
    Log::SetEchoToStderr(true);
    EXPECT_EQ(r->count, 12);
    EXPECT_EQ(r->hits, 2);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "Call Recorder.SetCount: the number 4294967297 is out of range for its argument "
                  "(-2147483648 to 2147483647)"}));
    EXPECT_EQ(log.Messages(LogLevel::Info), (std::vector<std::string>{"[Call] Recorder.HitCount 1"}));
}
