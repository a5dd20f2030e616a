// The controls playground played through by the real brevmoor binary, headless, from input
// scripts. As a phone (--touch, Playground.input): the joystick walks the player by touch events,
// USE (a tap) takes the key and puts it on the cabinet, then opens the storeroom door, and the
// storeroom's back wall stops the walk. On a desktop (PlaygroundDesktop.input): the keys, the
// mouse with its cursor lock, E at the window, F and Space. And the sequence playground's Final
// button (SequencePlaygroundFinal.input): the ending puts the player on its spot. The run's log is
// read back: its dump lines show each step, and no warning or error may appear in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/TestPaths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// Runs the binary with `args`, its stdout and stderr to /dev/null; the exit status, or -1.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

/// One run's log: "<time> <level> <message>" lines, with the dumps parsed by target.
struct RunLog {
    std::vector<std::string> problems;  // warning and error lines
    std::vector<std::string> checkpoints;
    std::map<std::string, std::vector<Json>> dumps;

    explicit RunLog(const fs::path& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            auto first = line.find(' ');
            auto second = line.find(' ', first + 1);
            if (first == std::string::npos || second == std::string::npos) continue;
            std::string level = line.substr(first + 1, second - first - 1);
            std::string message = line.substr(second + 1);
            if (level != "info") problems.push_back(line);
            if (message.starts_with("[Checkpoint] Активируется: "))
                checkpoints.push_back(message.substr(std::string("[Checkpoint] Активируется: ").size()));
            if (!message.starts_with("[Dump] ")) continue;
            auto space = message.find(' ', 7);
            dumps[message.substr(7, space - 7)].push_back(Json::parse(message.substr(space + 1)));
        }
    }
    /// The `n`th dump of `target` (0-based); a failed check and null when there is none.
    Json Dump(const std::string& target, size_t n) const {
        auto it = dumps.find(target);
        size_t count = it == dumps.end() ? 0 : it->second.size();
        EXPECT_LT(n, count) << "dump " << n << " of " << target;
        return n < count ? it->second[n] : Json();
    }
};

/// The state of the first component of `type` in a dump (configured fields and "state").
Json Component(const Json& dump, const std::string& type) {
    if (dump.is_object())
        for (const auto& c : dump["components"])
            if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " in " << dump.dump();
    return Json::object({{"state", Json::object()}});
}

float Z(const Json& dump) {
    return dump.is_object() ? dump["position"][2].get<float>() : 0.f;
}

class PlaygroundPlaythrough : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-playground-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Plays tests/playthrough/<script> headless through a scene (the Playground by default); the
    /// run's log.
    RunLog Play(const std::string& script, bool touch, const std::string& scene = "Playground") {
        fs::path log = dir / (script + ".log");
        std::vector<std::string> args = {BREVMOOR_BINARY, "--headless",
                                         "--scene",       scene,
                                         "--input",       Tests::SourceDir() + "/tests/playthrough/" + script,
                                         "--assets",      Tests::AssetsDir(),
                                         "--prefs",       (dir / "prefs.json").string(),
                                         "--log",         log.string(),
                                         "--seconds",     "30"};
        if (touch) args.push_back("--touch");
        EXPECT_EQ(RunProgram(args), 0) << script;
        RunLog run(log);
        std::string problems;
        for (const auto& line : run.problems)
            problems += line + "\n";
        EXPECT_EQ(problems, "") << script;
        return run;
    }

    fs::path dir;
};

}  // namespace

TEST_F(PlaygroundPlaythrough, KeyToTheCabinetThenThroughTheStoreroomDoorToTheWall) {
    RunLog run = Play("Playground.input", true);
    EXPECT_EQ(run.checkpoints, (std::vector<std::string>{"playgroundKey", "playgroundCabinet",
                                                         "playgroundStoreroom", "playgroundDone"}));

    // The stick walked the player north until the key table (front edge z -1.8) stopped it,
    // and USE showed for the key.
    EXPECT_NEAR(Z(run.Dump("player", 0)), -4.f, 0.05f);
    Json atTable = run.Dump("player", 1);
    EXPECT_NEAR(Z(atTable), -2.1f, 0.03f);
    EXPECT_EQ(Component(run.Dump("action", 0), "ActionButton")["state"]["visible"], true);

    // Taken: the key is gone, the cabinet's tray is there, and the task moved on.
    EXPECT_EQ(run.Dump("key", 0)["activeSelf"], false);
    EXPECT_EQ(run.Dump("keyTray", 0)["activeSelf"], true);
    Json task = Component(run.Dump("taskLine", 0), "TaskSystem")["state"];
    EXPECT_EQ(task["currentTask"], "Put the key on the cabinet");
    EXPECT_EQ(task["hasTask"], true);

    // Along the table to the cabinet (its tray at x 2.6) without touching either.
    Json atCabinet = run.Dump("player", 2);
    EXPECT_NEAR(atCabinet["position"][0].get<float>(), 2.4f, 0.2f);
    EXPECT_NEAR(Z(atCabinet), -2.1f, 0.03f);

    // Placed: the tray gives way to the key on the cabinet, and the storeroom is the task.
    EXPECT_EQ(run.Dump("keyTray", 1)["activeSelf"], false);
    EXPECT_EQ(run.Dump("placedKey", 0)["activeSelf"], true);
    task = Component(run.Dump("taskLine", 1), "TaskSystem")["state"];
    EXPECT_EQ(task["currentTask"], "Open the storeroom door and step inside");

    // The closed storeroom door (its leaf's face at z 5.07) stopped the walk; USE swung it open.
    EXPECT_NEAR(Z(run.Dump("player", 3)), 4.77f, 0.03f);
    Json closed = run.Dump("storeroomDoor", 0);
    EXPECT_EQ(Component(closed, "Door")["state"]["isOpen"], false);
    EXPECT_NEAR(closed["rotation"][1].get<float>(), 0.f, 0.01f);
    Json open = run.Dump("storeroomDoor", 1);
    EXPECT_EQ(Component(open, "Door")["state"]["isOpen"], true);
    EXPECT_NEAR(open["rotation"][1].get<float>(), 90.f, 0.01f);

    // Through the doorway, stopped by the back wall (its face at z 7.6), never past it; stepping
    // in finished the task and the last checkpoint's line, which completes after its monologue.
    float stopped = Z(run.Dump("player", 4));
    EXPECT_GT(stopped, 7.2f);
    EXPECT_LE(stopped, 7.3f + 0.01f);
    EXPECT_EQ(Component(run.Dump("taskLine", 2), "TaskSystem")["state"]["hasTask"], false);
    Json inside = Component(run.Dump("storeroomInside", 0), "Checkpoint")["state"];
    EXPECT_EQ(inside["used"], true);
    EXPECT_EQ(inside["completed"], false);
    EXPECT_EQ(Component(run.Dump("storeroomInside", 1), "Checkpoint")["state"]["completed"], true);
}

TEST_F(PlaygroundPlaythrough, KeysMouseAndTheCursorLockOnADesktop) {
    RunLog run = Play("PlaygroundDesktop.input", false);
    // The selector gave the body to the keyboard and mouse controller.
    Json start = run.Dump("player", 0);
    EXPECT_EQ(Component(start, "SimpleFPSController")["enabled"], true);
    for (const auto& c : start["components"])
        EXPECT_NE(c["type"], "MobileFirstPersonController") << "the touch controller is still there";

    // W to the table, which stops the walk; with the cursor freed, a click on USE takes the key.
    EXPECT_NEAR(Z(start), -2.1f, 0.03f);
    EXPECT_EQ(run.Dump("key", 0)["activeSelf"], false);

    // The click on the view locked the cursor again, so the mouse turned the player east; W ran
    // it into the east wall (its face at x 5.0) and no further.
    Json atWall = run.Dump("player", 1);
    EXPECT_NEAR(atWall["rotation"][1].get<float>(), 90.f, 0.01f);
    EXPECT_GT(atWall["position"][0].get<float>(), 4.6f);
    EXPECT_LE(atWall["position"][0].get<float>(), 4.7f + 0.01f);

    // North to the window: E opened it; F switched the flashlight on; Space jumped.
    Json window = Component(run.Dump("window", 0), "WindowOpening");
    EXPECT_EQ(window["InZone"], true);
    EXPECT_EQ(window["InOpened"], true);
    EXPECT_EQ(Component(run.Dump("flashlight", 0), "Light")["enabled"], true);
    EXPECT_GT(run.Dump("player", 2)["position"][1].get<float>(), 1.2f);  // 0.9 standing
}

// The ending places the player in the frame its object comes on, when the controller has just
// asked for its own move: the placement is the later write and must hold.
TEST_F(PlaygroundPlaythrough, TheEndingPutsThePlayerOnItsSpotAndHeStaysThere) {
    RunLog run = Play("SequencePlaygroundFinal.input", false, "SequencePlayground");
    EXPECT_NEAR(Z(run.Dump("player", 0)), -2.f, 0.01f);
    for (size_t i : {1u, 2u}) {
        Json placed = run.Dump("player", i);
        EXPECT_EQ(Component(placed, "SimpleFPSController")["enabled"], false) << i;
        EXPECT_NEAR(placed["position"][0].get<float>(), -1.6f, 0.01f) << i;
        EXPECT_NEAR(Z(placed), 1.6f, 0.01f) << i;
    }
}
