// The whole story, played by the brevmoor executable as a player would start it: headless, from
// the boot scene, in each shipped language. tests/playthrough/story.input walks with the joystick,
// looks with swipes and taps the action button through every beat; its dumps show the state at
// each one. The log must tell the story in order: the scenes, the checkpoints, each scripted
// scene taking the controls and giving them back, every line in the player's language (none of
// them a raw text key), the weather's indoor zone and the creaking stairs, the final screen and a
// restart, the pause panel back to the menu, and never an error. Then the story interrupted after
// each checkpoint and continued from the title screen to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/Localization/LocalizationData.h"
#include "tests/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Entry {
    double time = 0.0;    // game time
    std::string level;    // info, warning or error
    std::string message;  // the line after the level
    std::string dumpId;   // set for "[Dump] <id> <json>"
    Json dump;
};

std::vector<Entry> ReadLog(const fs::path& file) {
    std::vector<Entry> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // "<time> <level> <message>"; a message may go on over more lines (a stack trace).
        std::istringstream words(line);
        std::string time, level;
        words >> time >> level;
        if (level != "info" && level != "warning" && level != "error") {
            if (!entries.empty()) entries.back().message += "\n" + line;
            continue;
        }
        Entry e{std::atof(time.c_str()), level, line.substr(time.size() + level.size() + 2), "", {}};
        if (e.message.rfind("[Dump] ", 0) == 0) {
            auto space = e.message.find(' ', 7);
            e.dumpId = e.message.substr(7, space - 7);
            e.dump = Json::parse(e.message.substr(space + 1), nullptr, false);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

/// A dumped object's first component of a type (null when there is none).
const Json* Component(const Json& dump, const std::string& type) {
    auto components = dump.find("components");
    if (components == dump.end() || !components->is_array()) return nullptr;
    for (const Json& c : *components)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

/// The log read front to back: each expectation takes the first matching entry after the one
/// matched before it, so the beats must come in this order.
class Story {
public:
    explicit Story(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    bool Line(const std::string& message) {
        return Find("the line \"" + message + "\"", [&](const Entry& e) { return e.message == message; });
    }
    /// The next dump of `id`, which must satisfy `check` (it reports what is wrong, or "").
    bool Dump(const std::string& id, const std::string& what,
              const std::function<std::string(const Json&)>& check) {
        for (size_t i = cursor_; i < entries_.size(); ++i) {
            if (entries_[i].dumpId != id) continue;
            cursor_ = i + 1;
            std::string wrong = entries_[i].dump.is_discarded() ? "unreadable dump" : check(entries_[i].dump);
            EXPECT_EQ(wrong, "") << "dump of " << id << " (" << what << ")";
            return wrong.empty();
        }
        ADD_FAILURE() << "no further dump of " << id << " (" << what << ")";
        return false;
    }

private:
    bool Find(const std::string& what, const std::function<bool(const Entry&)>& pred) {
        for (size_t i = cursor_; i < entries_.size(); ++i)
            if (pred(entries_[i])) {
                cursor_ = i + 1;
                return true;
            }
        ADD_FAILURE() << "missing, or out of order: " << what;
        return false;
    }

    std::vector<Entry> entries_;
    size_t cursor_ = 0;
};

// Checks on one dump; each returns "" when it holds.
std::string Active(const Json& d, bool active) {
    return d.value("activeInHierarchy", !active) == active
               ? ""
               : std::string("active should be ") + (active ? "true" : "false");
}
std::string Text(const Json& d, const std::string& expected) {
    const Json* label = Component(d, "TextLabel");
    if (!label) label = Component(d, "RichTextLabel");
    if (!label) return "no text label";
    std::string text = label->value("text", "");
    return text == expected ? "" : "shows \"" + text + "\", not \"" + expected + "\"";
}
/// Fully shown: a label's colour alpha (a line held on screen), or a FadeGroup's alpha.
std::string Alpha(const Json& d, float expected) {
    const Json* label = Component(d, "TextLabel");
    float alpha = -1.f;
    if (label)
        alpha = label->at("color")[3].get<float>();
    else if (const Json* group = Component(d, "FadeGroup"))
        alpha = group->value("alpha", -1.f);
    return std::fabs(alpha - expected) < 1e-3f ? "" : "alpha " + std::to_string(alpha);
}
/// The player controller's enabled flag: off while a scripted scene holds the controls.
std::string Controls(const Json& player, bool enabled) {
    const Json* c = Component(player, "SimpleFPSController");
    if (!c) return "no SimpleFPSController";
    return c->value("enabled", !enabled) == enabled
               ? ""
               : std::string("controls should be ") + (enabled ? "on" : "off");
}
std::string At(const Json& d, float x, float z) {
    const Json& p = d.at("position");
    float dx = p[0].get<float>() - x, dz = p[2].get<float>() - z;
    return std::hypot(dx, dz) < 0.1f ? "" : "at " + p.dump();
}
/// A text key ("final.line1") where a text should be: one of the groups, a dot, then only
/// letters, digits and dots.
bool LooksLikeKey(const std::string& text) {
    for (const char* group : {"ui.", "intro.", "checkpoints.", "final.", "prompts.", "consent."}) {
        const std::string prefix = group;
        if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) continue;
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; });
    }
    return false;
}

template <class... Checks>
std::function<std::string(const Json&)> All(Checks... checks) {
    return [=](const Json& d) {
        for (const std::string& wrong : {checks(d)...})
            if (!wrong.empty()) return wrong;
        return std::string();
    };
}

/// Runs the executable headless over the build's assets with these further options; its exit
/// status.
int RunGame(const std::vector<std::string>& options) {
    std::vector<std::string> args = {BREVMOOR_EXE, "--headless", "--assets", Tests::AssetsDir()};
    args.insert(args.end(), options.begin(), options.end());
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The game writes its log to the file; the terminal stays quiet.
        if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StoryPlaythrough : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-story-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Runs the executable; its exit status.
    int Play(const std::string& lang) {
        return RunGame({"--input", Tests::SourceDir() + "/tests/playthrough/story.input", "--prefs",
                        (dir / "prefs.json").string(), "--log", (dir / "log.txt").string(), "--lang", lang,
                        "--seconds", "400"});
    }

    /// The language's texts by flat key, read as the game reads them.
    std::map<std::string, std::string> Texts(const std::string& lang) {
        std::ifstream in(Tests::AssetsDir() + "/Localization/" + lang + ".json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = Brevmoor::Localization::ParseLocalizationData(text);
        EXPECT_TRUE(parsed.data) << parsed.error;
        return parsed.data ? parsed.data->ToDictionary() : std::map<std::string, std::string>{};
    }

    /// The text of `key` (a failure when the language has none).
    static std::string TextOf(const std::map<std::string, std::string>& texts, const std::string& key) {
        auto it = texts.find(key);
        EXPECT_NE(it, texts.end()) << key;
        return it == texts.end() ? std::string() : it->second;
    }

    fs::path dir;
};

TEST_P(StoryPlaythrough, FromTheGateToTheFinalScreen) {
    const std::string lang = GetParam();
    ASSERT_EQ(Play(lang), 0);
    auto texts = Texts(lang);
    ASSERT_FALSE(texts.empty());
    auto T = [&](const std::string& key) { return TextOf(texts, key); };
    const std::vector<Entry> entries = ReadLog(dir / "log.txt");
    ASSERT_FALSE(entries.empty());

    // Never an error, and no label ever shows a text key in place of its text.
    for (const Entry& e : entries) {
        EXPECT_NE(e.level, "error") << e.message;
        if (e.dumpId.empty() || e.dump.is_discarded()) continue;
        for (const char* type : {"TextLabel", "RichTextLabel"}) {
            const Json* label = Component(e.dump, type);
            if (!label) continue;
            EXPECT_FALSE(LooksLikeKey(label->value("text", "")))
                << e.dumpId << " shows " << label->value("text", "");
        }
    }

    Story story(entries);
    for (const char* scene : {"Boot", "MainMenu", "Game"})
        story.Line(std::string("[SceneManager] Scene activated: ") + scene);

    // The intro over black, its three lines in turn; then the first checkpoint at the gate.
    story.Dump("intro", "playing", [](const Json& d) { return Active(d, true); });
    for (int i = 1; i <= 3; ++i) {
        std::string n = std::to_string(i);
        story.Dump("introLine" + n, "on screen",
                   All([&](const Json& d) { return Text(d, T("intro.line" + n)); },
                       [](const Json& d) { return Alpha(d, 1.f); }));
    }
    const std::string activating = "[Checkpoint] Активируется: checkpoint";
    story.Line(activating + "1");
    story.Dump("intro", "over", [](const Json& d) { return Active(d, false); });
    story.Dump("hud/monologueText", "checkpoint 1",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint1.monologue")); });
    auto inside = [](int players) {
        return [players](const Json& d) {
            const Json* zone = Component(d, "IndoorZone");
            return zone && zone->at("state").value("playersInside", -1) == players
                       ? ""
                       : "wrong side of the walls";
        };
    };
    story.Dump("indoors", "at the gate, outdoors", inside(0));

    // The front door, the hall's checkpoint (armed by the first, started by walking in).
    story.Line(activating + "2");
    story.Dump("persistent/taskLabel", "checkpoint 1",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint1.task")); });
    story.Dump("hud/promptLabel", "at the front door: what a tap does",
               [&](const Json& d) { return Text(d, T("prompts.openFront")); });
    story.Dump("house/frontDoor", "opened by the action button", [](const Json& d) {
        const Json* door = Component(d, "DoorOpening");
        return door && door->value("_isOpened", false) ? "" : "still closed";
    });
    story.Dump("hud/monologueText", "checkpoint 2",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint2.monologue")); });
    story.Dump("indoors", "in the hall, indoors (the weather softer)", inside(1));
    story.Dump("persistent/taskLabel", "checkpoint 2",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint2.task")); });

    // The flashlight: its prompt, then the light on the camera and the third checkpoint.
    story.Dump("hud/promptLabel", "aimed at the flashlight",
               [&](const Json& d) { return Text(d, T("prompts.takeFlashlight")); });
    story.Line(activating + "3");
    story.Dump("flashlight", "switched on by the pickup", [](const Json& d) { return Active(d, true); });
    story.Dump("hud/monologueText", "checkpoint 3",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint3.monologue")); });
    story.Dump("persistent/taskLabel", "checkpoint 3",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint3.task")); });
    // The fuse: the stretch to the fuse box has its own task, and lamps by the cellar door.
    story.Line("[Checkpoint] Активируется: fuseBox");
    story.Dump("fuseBoxSpot", "shown once the fuse is taken", [](const Json& d) { return Active(d, true); });
    story.Dump("hud/monologueText", "the fuse taken",
               [&](const Json& d) { return Text(d, T("checkpoints.fuseBox.monologue")); });
    story.Dump("persistent/taskLabel", "the fuse box",
               [&](const Json& d) { return Text(d, T("checkpoints.fuseBox.task")); });
    story.Dump("hud/promptLabel", "at the cellar door",
               [&](const Json& d) { return Text(d, T("prompts.openCellar")); });
    story.Dump("cellarLamps", "lit by the cellar door", [](const Json& d) { return Active(d, true); });
    for (const char* stair : {"stairCreakTop", "stairCreakLow"})
        story.Dump(stair, "creaked on the way down", [](const Json& d) {
            const Json* trigger = Component(d, "SoundTrigger");
            return trigger && trigger->at("state").value("hasTriggered", false) ? "" : "never creaked";
        });

    // The fuse box: the meeting in the dark (the figure there), then the lights (the figure gone).
    story.Dump("player", "meeting: controls taken", [](const Json& d) { return Controls(d, false); });
    story.Dump("blackScreen", "meeting: dark", [](const Json& d) { return Alpha(d, 1.f); });
    story.Dump("cellarFigure", "meeting: standing there", [](const Json& d) { return Active(d, true); });
    story.Line(activating + "4");
    story.Dump("player", "meeting over: controls back", [](const Json& d) { return Controls(d, true); });
    story.Dump("blackScreen", "meeting over: clear", [](const Json& d) { return Alpha(d, 0.f); });
    story.Dump("houseLights", "the power is back", [](const Json& d) { return Active(d, true); });
    story.Dump("cellarFigure", "gone with the light", [](const Json& d) { return Active(d, false); });
    story.Dump("cellarLamps", "gone with it", [](const Json& d) { return Active(d, false); });
    story.Dump("hud/monologueText", "checkpoint 4",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint4.monologue")); });
    story.Dump("persistent/taskLabel", "checkpoint 4",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint4.task")); });

    // The bed: the dream; the player wakes in the same language.
    story.Dump("player", "dream: controls taken", [](const Json& d) { return Controls(d, false); });
    story.Dump("dreamScreen", "dream: the dream on screen", [](const Json& d) { return Alpha(d, 1.f); });
    story.Line(activating + "5");
    story.Dump("player", "dream over: controls back", [](const Json& d) { return Controls(d, true); });
    story.Dump("dreamScreen", "dream over: clear", [](const Json& d) { return Alpha(d, 0.f); });
    story.Dump("hud/monologueText", "checkpoint 5, after the dream",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint5.monologue")); });
    story.Dump("persistent/taskLabel", "checkpoint 5",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint5.task")); });

    // The monitors: the montage plays (the figure in the kitchen on its third camera) and ends.
    auto montage = [](bool running) {
        return [running](const Json& d) {
            const Json* c = Component(d, "SecurityCameraSystem");
            return c && c->at("state").value("isActive", !running) == running ? "" : "isActive is wrong";
        };
    };
    story.Dump("player", "montage: controls taken", [](const Json& d) { return Controls(d, false); });
    story.Dump("cameraUI", "montage: on screen", [](const Json& d) { return Active(d, true); });
    story.Dump("securityCameras", "montage: running", montage(true));
    story.Line(activating + "6");
    story.Dump("player", "montage over: controls back", [](const Json& d) { return Controls(d, true); });
    story.Dump("cameraUI", "montage over: hidden", [](const Json& d) { return Active(d, false); });
    story.Dump("securityCameras", "montage over: idle", montage(false));
    story.Dump("kitchenFigure", "gone after the montage", [](const Json& d) { return Active(d, false); });
    story.Dump("hud/monologueText", "checkpoint 6",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint6.monologue")); });
    story.Dump("persistent/taskLabel", "checkpoint 6",
               [&](const Json& d) { return Text(d, T("checkpoints.checkpoint6.task")); });

    // The wardrobe: hidden in the dark, then the ending at the gate with its four lines.
    story.Dump("player", "hide: in the wardrobe, controls taken",
               All([](const Json& d) { return Controls(d, false); },
                   [](const Json& d) { return At(d, 3.7f, 14.45f); }));
    story.Dump("blackScreen", "hide: dark", [](const Json& d) { return Alpha(d, 1.f); });
    story.Dump("ending", "started by the hide", [](const Json& d) { return Active(d, true); });
    story.Dump("player", "ending: at the gate",
               All([](const Json& d) { return Controls(d, false); },
                   [](const Json& d) { return At(d, -0.6f, -12.6f); }));
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        story.Dump("finalLine" + n, "on screen",
                   All([&](const Json& d) { return Text(d, T("final.line" + n)); },
                       [](const Json& d) { return Alpha(d, 1.f); }));
    }

    // The final screen, its buttons in the player's language; Restart starts the scene over.
    story.Dump("finalScreen", "shown", [](const Json& d) { return Active(d, true); });
    story.Dump("restartButtonLabel", "Restart", [&](const Json& d) { return Text(d, T("final.restart")); });
    story.Dump("menuButtonLabel", "Main menu", [&](const Json& d) { return Text(d, T("final.mainMenu")); });
    story.Dump("player", "the controls stay locked", [](const Json& d) { return Controls(d, false); });
    story.Line("[SceneManager] Scene activated: Game");
    story.Dump("intro", "the story starts over", [](const Json& d) { return Active(d, true); });
    // The pause panel's Main menu: back to the main menu.
    story.Line("[MainMenuButton] Загружаю сцену: MainMenu");
    story.Line("[SceneManager] Scene activated: MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryPlaythrough, ::testing::Values("en", "ru", "pt"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

namespace {

// ---------------------------------------------------------------- quit, Continue, finish

/// One line of an input script.
struct ScriptLine {
    double time;
    std::string event;
};

std::vector<ScriptLine> ReadScript(const fs::path& file) {
    std::vector<ScriptLine> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        ScriptLine l{};
        if (!(words >> l.time)) continue;
        std::getline(words >> std::ws, l.event);
        lines.push_back(l);
    }
    return lines;
}

void WriteScript(const fs::path& file, std::vector<ScriptLine> lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::ofstream out(file);
    for (const auto& l : lines) {
        char time[32];
        std::snprintf(time, sizeof time, "%.4f", l.time);
        out << time << ' ' << l.event << '\n';
    }
}

std::string Word(const std::string& event, int n) {
    std::istringstream words(event);
    std::string w;
    for (int i = 0; i <= n; ++i)
        if (!(words >> w)) return "";
    return w;
}

class ContinuePlaythrough : public StoryPlaythrough {};

// The story interrupted after each checkpoint in turn: played from New Game until that checkpoint
// is saved and quit there, as when the app is killed; then started again, Continue on the title
// screen, and played on to the final screen. The continued runs replay tests/playthrough/
// story.input from the moment of the save, each event at the game time it had in a whole run
// (the whole run's interstitials, which stop the game time, are left out: these runs have no
// ads), shifted by whole 0.1 s so the physics steps keep their rhythm; a touch held at the save
// is put down again.
TEST_P(ContinuePlaythrough, QuitAfterEachCheckpointContinueAndFinish) {
    const std::string lang = GetParam();
    auto texts = Texts(lang);
    ASSERT_FALSE(texts.empty());
    const auto story = ReadScript(Tests::SourceDir() + "/tests/playthrough/story.input");
    ASSERT_TRUE(std::is_sorted(story.begin(), story.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));

    // The whole story once, each moment of the script stamped with its game time.
    std::vector<double> moments;
    for (const auto& l : story)
        if (moments.empty() || l.time > moments.back()) moments.push_back(l.time);
    std::vector<ScriptLine> stamped = story;
    for (double t : moments)
        stamped.push_back({t, "dump storySave"});
    WriteScript(dir / "whole.input", stamped);
    ASSERT_EQ(RunGame({"--input", (dir / "whole.input").string(), "--prefs", (dir / "whole.json").string(),
                       "--log", (dir / "whole.txt").string(), "--lang", lang, "--seconds", "400"}),
              0);
    std::vector<double> gameAt;
    // Each checkpoint's first save, in story order (the restart at the end saves the first again).
    std::vector<std::pair<std::string, double>> saves;
    const std::string saved = "[StorySave] Saved at ";
    for (const Entry& e : ReadLog(dir / "whole.txt")) {
        if (e.dumpId == "storySave") gameAt.push_back(e.time);
        const std::string id = e.message.rfind(saved, 0) == 0 ? e.message.substr(saved.size()) : "";
        if (!id.empty() &&
            std::none_of(saves.begin(), saves.end(), [&](const auto& s) { return s.first == id; }))
            saves.emplace_back(id, e.time);
    }
    ASSERT_EQ(gameAt.size(), moments.size());
    ASSERT_GE(saves.size(), 6u);
    auto gameTime = [&](double runTime) {
        return gameAt[std::lower_bound(moments.begin(), moments.end(), runTime) - moments.begin()];
    };
    double finalScreenAt = 0.0;
    for (const auto& l : story)
        if (l.event == "dump finalScreen") finalScreenAt = gameTime(l.time);
    ASSERT_GT(finalScreenAt, saves.back().second);

    for (size_t k = 0; k < saves.size(); ++k) {
        const auto& [checkpoint, savedAt] = saves[k];
        const std::string n = std::to_string(k + 1);
        SCOPED_TRACE("quit after " + checkpoint);
        const fs::path prefs = dir / ("prefs" + n + ".json");
        // Played until the checkpoint is saved, and quit a moment later.
        const size_t quit = std::upper_bound(gameAt.begin(), gameAt.end(), savedAt + 0.05) - gameAt.begin();
        ASSERT_LT(quit, moments.size());
        std::vector<ScriptLine> before;
        for (const auto& l : story)
            if (l.time < moments[quit]) before.push_back(l);
        before.push_back({moments[quit], "quit"});
        WriteScript(dir / ("before" + n + ".input"), before);
        ASSERT_EQ(
            RunGame({"--input", (dir / ("before" + n + ".input")).string(), "--prefs", prefs.string(),
                     "--log", (dir / ("before" + n + ".txt")).string(), "--lang", lang, "--seconds", "400"}),
            0);
        {
            std::ifstream in(prefs);
            Json kept = Json::parse(in, nullptr, false);
            ASSERT_TRUE(kept.is_object() && kept.contains("SavedCheckpoint"));
            Json save = Json::parse(kept["SavedCheckpoint"].get<std::string>(), nullptr, false);
            ASSERT_TRUE(save.is_object());
            EXPECT_EQ(save.value("checkpoint", ""), checkpoint);
        }

        // Started again: Continue (the title screen's second row), then the rest of the story.
        const long saveFrame = std::lround(savedAt * 60);
        const long shift = 6 * static_cast<long>(std::ceil((600.0 - static_cast<double>(saveFrame)) / 6.0));
        auto at = [&](long frame) { return static_cast<double>(frame + shift) / 60.0 - 0.0004; };
        std::vector<ScriptLine> after = {{1.5, "click 293 346"},
                                         {9.5, "dump intro"},
                                         {9.5, "dump hud/monologueText"},
                                         {9.5, "dump persistent/taskLabel"}};
        std::map<std::string, std::vector<std::string>> held;  // touch id -> its down and last move
        for (const auto& l : story) {
            const double g = gameTime(l.time);
            const std::string kind = Word(l.event, 0);
            if (g <= savedAt) {
                if (kind != "touch") continue;
                const std::string id = Word(l.event, 1), phase = Word(l.event, 2);
                if (phase == "down") held[id] = {l.event};
                if (phase == "move" && held.count(id)) held[id].resize(1), held[id].push_back(l.event);
                if (phase == "up") held.erase(id);
                continue;
            }
            if (g >= finalScreenAt) break;
            if (kind == "dump" || kind == "screenshot" || kind == "quit") continue;
            after.push_back({at(std::lround(g * 60)), l.event});
        }
        for (const auto& [id, events] : held)
            for (const auto& e : events)
                after.push_back({at(saveFrame + 1), e});
        after.push_back({at(std::lround(finalScreenAt * 60)) + 0.5, "dump finalScreen"});
        after.push_back({at(std::lround(finalScreenAt * 60)) + 1.0, "quit"});
        WriteScript(dir / ("after" + n + ".input"), after);
        ASSERT_EQ(RunGame({"--input", (dir / ("after" + n + ".input")).string(), "--prefs", prefs.string(),
                           "--log", (dir / ("after" + n + ".txt")).string(), "--lang", lang, "--ads", "off",
                           "--seconds", "400"}),
                  0);

        const std::vector<Entry> entries = ReadLog(dir / ("after" + n + ".txt"));
        for (const Entry& e : entries)
            if (e.level != "info" && e.message != "[Ads] Init errors: ads are switched off (--ads off)")
                ADD_FAILURE() << e.level << ": " << e.message;
        Story continued(entries);
        continued.Line("[SavedGameMenu] Continue from " + checkpoint);
        continued.Line("[StorySave] Going on from " + checkpoint);
        continued.Dump("intro", "skipped", [](const Json& d) { return Active(d, false); });
        // A checkpoint's texts, where it has them.
        for (const auto& [label, part] :
             {std::pair{"hud/monologueText", "monologue"}, std::pair{"persistent/taskLabel", "task"}}) {
            const std::string text = TextOf(texts, "checkpoints." + checkpoint + "." + part);
            if (!text.empty())
                continued.Dump(label, std::string("its ") + part + " again",
                               [&](const Json& d) { return Text(d, text); });
        }
        for (size_t next = k + 1; next < saves.size(); ++next)
            continued.Line(saved + saves[next].first);
        continued.Dump("finalScreen", "the story finished", [](const Json& d) { return Active(d, true); });
        std::ifstream in(prefs);
        Json kept = Json::parse(in, nullptr, false);
        EXPECT_FALSE(kept.contains("SavedCheckpoint")) << "the ending forgets the save";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ContinuePlaythrough, ::testing::Values("ru"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
