// The real game binary against damaged files. Each case damages one file of a fresh copy of the
// build's asset folder (or the preferences file, or a file named on the command line), runs the
// game for a couple of seconds from the boot scene and checks that it
// - neither crashes nor hangs, and ends as the case says (goes on to the menu, stays in the boot
//   scene when the menu cannot load, or refuses to start);
// - logs a line naming the damaged file for each problem, and its log stays valid UTF-8;
// - changes nothing in its tree but what the case allows (a damaged preferences file may be kept
//   aside as .bad); hostile paths point at FIFOs, which would block anyone who opened them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/badinput/GameFolder.h"

namespace BadInput {
namespace {

enum class Outcome { ReachesMenu, StaysInBoot, Refuses };

struct Case {
    const char* name;
    std::function<void(const GameFolder&)> damage;
    std::vector<std::string> args = {};
    /// Lines the log must hold: every fragment of an entry in one line. "{tree}" is the tree.
    std::vector<std::vector<std::string>> lines = {};
    Outcome outcome = Outcome::ReachesMenu;
    /// Paths below the tree the game may change.
    std::vector<std::string> mayChange = {};
    bool windowed = false;
};

const std::string kMenu = "assets/scenes/MainMenu.json";
const std::string kFont = "assets/fonts/DejaVuSans.ttf";

std::string SourceFile(const std::string& relative) {
    std::ifstream in(Tests::SourceDir() + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Half(const GameFolder& f, const std::string& file) {
    std::string text = f.Read(file);
    return text.substr(0, text.size() / 2);
}

void Edit(const GameFolder& f, const std::string& file, const std::string& from, const std::string& to) {
    std::string text = f.Read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
    f.Write(file, text.replace(at, from.size(), to));
}

std::string Nested(int depth, const std::string& inner = "") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

const std::vector<std::string> kDamagedPrefs = {"prefs.json", "prefs.json.bad"};

const Case kCases[] = {
    // The scene list.
    {"SceneListTruncated",
     [](const GameFolder& f) { f.Write("assets/scenes.json", f.Read("assets/scenes.json").substr(0, 30)); },
     {},
     {{"[SceneManager] scenes.json: line 1, column ", "malformed JSON"}},
     Outcome::Refuses},
    {"SceneListWrongTypes",
     [](const GameFolder& f) {
         f.Write("assets/scenes.json", R"([1, {"path": "scenes/Boot.json"}, "scenes/MainMenu.json"])");
     },
     {},
     {{"[SceneManager] scenes.json: [0]: expected a scene path"},
      {"[SceneManager] scenes.json: [1]: expected a scene path"}},
     Outcome::Refuses},
    {"SceneListLeavesTheAssetFolder",
     [](const GameFolder& f) {
         f.MakeFifo("outside.json");
         f.Write("assets/scenes.json", R"(["scenes/Boot.json", "../outside.json", ")" +
                                           (f.tree() / "outside.json").string() + "\"]");
     },
     {},
     {{"[SceneManager] scenes.json: [1]: asset path leaves the asset folder: ../outside.json"},
      {"[SceneManager] scenes.json: [2]: asset path is absolute: {tree}/outside.json"}},
     Outcome::Refuses},
    {"SceneListNamesAMissingScene",
     [](const GameFolder& f) {
         f.Write("assets/scenes.json", R"(["scenes/Boot.json", "scenes/Missing.json"])");
     },
     {},
     {{"[SceneManager] Cannot load scene 'Missing': not found: scenes/Missing.json"}},
     Outcome::StaysInBoot},

    // A scene file.
    {"MenuSceneTruncated",
     [](const GameFolder& f) { f.Write(kMenu, Half(f, kMenu)); },
     {},
     {{"scenes/MainMenu.json: line ", "malformed JSON"},
      {"[SceneManager] Scene 'MainMenu' not loaded: 1 error(s) in scenes/MainMenu.json"}},
     Outcome::StaysInBoot},
    {"MenuSceneWrongTypes",
     [](const GameFolder& f) {
         Edit(f, kMenu, R"("type": "LocalizationManager")",
              R"("type": "LocalizationManager", "supportedLanguages": "en")");
     },
     {},
     {{"scenes/MainMenu.json: objects[", "].supportedLanguages: expected an array, got a string"}},
     Outcome::StaysInBoot},
    {"MenuSceneNestedDeep",
     [](const GameFolder& f) { f.Write(kMenu, Nested(100000)); },
     {},
     {{"scenes/MainMenu.json: line 1, column 129: nested deeper than 128 levels"}},
     Outcome::StaysInBoot},
    {"MenuSceneInvalidUtf8",
     [](const GameFolder& f) { Edit(f, kMenu, R"("Localization")", "\"Local\xff\xfeization\""); },
     {},
     {{"scenes/MainMenu.json: line ", "malformed JSON"}},
     Outcome::StaysInBoot},
    {"MenuSceneIsAFifo",
     [](const GameFolder& f) { f.MakeFifo(kMenu); },
     {},
     {{"[SceneManager] ", "scenes/MainMenu.json"}},
     Outcome::StaysInBoot},
    {"SceneNamesAMissingSound",
     [](const GameFolder& f) { f.Remove("assets/sounds/rain.ogg"); },
     {"--scene", "Demo"},
     {{"scenes/Demo.json: ", "audio clip 'sounds/rain.ogg': not found: sounds/rain.ogg"}},
     Outcome::Refuses},

    {"SoundFileTruncated",
     [](const GameFolder& f) {
         f.Write("assets/sounds/rain.ogg", f.Read("assets/sounds/rain.ogg").substr(0, 1000));
     },
     {"--scene", "Demo"},
     {{"scenes/Demo.json: ", "audio clip 'sounds/rain.ogg': not a readable Ogg Vorbis file"}},
     Outcome::Refuses},

    // A part a scene places.
    {"ScenePartMissing",
     [](const GameFolder& f) { f.Remove("assets/scenes/parts/TouchControls.json"); },
     {"--scene", "Playground"},
     {{"scenes/Playground.json: objects[",
       "].part: cannot read part 'scenes/parts/TouchControls.json': not found"}},
     Outcome::Refuses},
    {"ScenePartTruncated",
     [](const GameFolder& f) {
         f.Write("assets/scenes/parts/TouchControls.json", Half(f, "assets/scenes/parts/TouchControls.json"));
     },
     {"--scene", "SequencePlayground"},
     {{"scenes/parts/TouchControls.json: line ", "malformed JSON",
       "(in instance 'touch' at scenes/SequencePlayground.json: objects["}},
     Outcome::Refuses},

    // Language files.
    {"LanguageFileTruncated",
     [](const GameFolder& f) {
         f.Write("assets/Localization/ru.json", Half(f, "assets/Localization/ru.json"));
     },
     {},
     {{"Failed to parse localization data for ru: Localization/ru.json: "}}},
    {"LanguageFileWrongTypes",
     [](const GameFolder& f) { f.Write("assets/Localization/en.json", R"({"ui": "New game"})"); },
     {},
     {{"Failed to parse localization data for en: Localization/en.json: ui: expected an object, got "
       "string"}}},
    {"LanguageFileHuge",
     [](const GameFolder& f) {
         f.Write("assets/Localization/pt.json",
                 R"({"ui": {"newGame": ")" + std::string(2 << 20, 'x') + "\"}}");
     },
     {},
     {{"Failed to parse localization data for pt: Localization/pt.json: the file is ",
       "more than the limit of 1048576"}}},
    {"LanguageFileInvalidUtf8",
     [](const GameFolder& f) {
         f.Write("assets/Localization/ru.json", "{\"ui\": {\"newGame\": \"\xd0\x9d\xff\xd0\xbe\"}}");
     },
     {},
     {{"Failed to parse localization data for ru: Localization/ru.json: "}}},
    {"LanguageFileNestedDeep",
     [](const GameFolder& f) {
         f.Write("assets/Localization/en.json", R"({"ui": {"newGame": )" + Nested(100000) + "}}");
     },
     {},
     {{"Failed to parse localization data for en: Localization/en.json: ui.newGame: expected a string, got "
       "array"}}},
    {"LanguageFileMissing",
     [](const GameFolder& f) { f.Remove("assets/Localization/pt.json"); },
     {},
     {{"Failed to load localization file: Localization/pt.json"}}},
    {"LanguageFileIsAFifo",
     [](const GameFolder& f) { f.MakeFifo("assets/Localization/ru.json"); },
     {},
     {{"Failed to load localization file: Localization/ru.json"}}},
    {"LanguageFileIsAFolder",
     [](const GameFolder& f) { f.MakeFolder("assets/Localization/en.json"); },
     {},
     {{"Failed to load localization file: Localization/en.json"}}},

    // Language codes that would leave the language folder.
    {"LanguageCodesLeaveTheFolder",
     [](const GameFolder& f) {
         f.MakeFifo("outside.json");
         f.MakeFifo("assets/Localization/a/b.json");
         Edit(f, kMenu, R"("type": "LocalizationManager")",
              R"("type": "LocalizationManager", "supportedLanguages": ["en", "../../outside", "a/b"])");
     },
     {},
     {{"Failed to load localization file: Localization/../../outside.json"},
      {"Failed to load localization file: Localization/a/b.json"}}},
    {"SavedLanguageLeavesTheFolder",
     [](const GameFolder& f) {
         f.MakeFifo("outside.json");
         f.Write("prefs.json", R"({"SelectedLanguage": "../../outside"})");
     },
     {},
     {}},
    {"LanguageOptionWithASlash",
     [](const GameFolder& f) { f.MakeFifo("assets/Localization/a/b.json"); },
     {"--lang", "a/b"},
     {}},

    // The preferences file.
    {"PreferencesTruncated",
     [](const GameFolder& f) { f.Write("prefs.json", R"({"SelectedLanguage": "r)"); },
     {},
     {{"[Preferences] {tree}/prefs.json is damaged (not valid JSON); kept as {tree}/prefs.json.bad"}},
     Outcome::ReachesMenu,
     kDamagedPrefs},
    {"PreferencesWrongTypes",
     [](const GameFolder& f) { f.Write("prefs.json", R"({"SelectedLanguage": 5})"); },
     {},
     {{"[Preferences] {tree}/prefs.json is damaged (the value of \"SelectedLanguage\" is not a string)"}},
     Outcome::ReachesMenu,
     kDamagedPrefs},
    {"PreferencesNestedDeep",
     [](const GameFolder& f) { f.Write("prefs.json", Nested(100000)); },
     {},
     {{"[Preferences] {tree}/prefs.json is damaged ("}},
     Outcome::ReachesMenu,
     kDamagedPrefs},
    {"PreferencesInvalidUtf8",
     [](const GameFolder& f) { f.Write("prefs.json", "{\"SelectedLanguage\": \"r\xffu\"}"); },
     {},
     {{"[Preferences] {tree}/prefs.json is damaged (not valid JSON)"}},
     Outcome::ReachesMenu,
     kDamagedPrefs},
    // Not the game's files: named by the player, never renamed, never waited on.
    {"PreferencesPathIsAFolder",
     [](const GameFolder& f) { f.MakeFolder("prefsdir"); },
     {"--prefs", "{tree}/prefsdir"},
     {{"[Preferences] ", "{tree}/prefsdir"}}},
    {"PreferencesPathIsAFifo",
     [](const GameFolder& f) { f.MakeFifo("prefs.fifo"); },
     {"--prefs", "{tree}/prefs.fifo"},
     {{"[Preferences] ", "{tree}/prefs.fifo"}}},

    // The sandbox ad network's settings.
    {"SandboxSettingsWrongTypes",
     [](const GameFolder& f) { f.Write("assets/ads/sandbox.json", R"({"fillRate": "high", "seed": -1})"); },
     {},
     {{"[AdsSdk] {tree}/assets/ads/sandbox.json: /fillRate: expected a number"},
      {"[AdsSdk] {tree}/assets/ads/sandbox.json: /seed: expected a non-negative integer"}}},
    {"SandboxSettingsTruncated",
     [](const GameFolder& f) { f.Write("assets/ads/sandbox.json", Half(f, "assets/ads/sandbox.json")); },
     {},
     {{"[AdsSdk] {tree}/assets/ads/sandbox.json: not valid JSON"}}},
    {"SandboxSettingsIsAFifo",
     [](const GameFolder& f) { f.MakeFifo("assets/ads/sandbox.json"); },
     {},
     {{"[AdsSdk] {tree}/assets/ads/sandbox.json: not a regular file"}}},

    // An input script.
    {"InputScriptWithBadPathAndBytes",
     [](const GameFolder& f) {
         f.Write("script.txt", "0.5 screenshot ../../outside.png\n1.0 cli\xff\xfe\n");
     },
     {"--input", "{tree}/script.txt"},
     {{"[Input] {tree}/script.txt:1: screenshot path must be relative and stay below the working folder: "
       "'../../outside.png'"},
      {"[Input] {tree}/script.txt:2: unknown event '"}},
     Outcome::Refuses},

    // The UI font: only a window measures and draws text.
    {"UiFontTruncatedInAWindow",
     [](const GameFolder& f) { f.Write(kFont, f.Read(kFont).substr(0, 5000)); },
     {},
     {{"[Render] cannot load the UI font {tree}/" + kFont}},
     Outcome::ReachesMenu,
     {},
     true},
    {"UiFontWithHugeGlyphsInAWindow",
     [](const GameFolder& f) { f.Write(kFont, SourceFile("tests/fonts/HugeGlyphs.ttf")); },
     {},
     {{"[Render] cannot load the UI font {tree}/" + kFont + ": the font is damaged: "}},
     Outcome::ReachesMenu,
     {},
     true},
};

// Test names show the case; the rest of a case is not printable.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string Expand(std::string s, const GameFolder& f) {
    const std::string key = "{tree}";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at))
        s.replace(at, key.size(), f.tree().string());
    return s;
}

bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::vector<std::string> Differences(const std::map<std::string, TreeEntry>& before,
                                     const std::map<std::string, TreeEntry>& after,
                                     const std::vector<std::string>& allowed) {
    std::vector<std::string> out;
    auto isAllowed = [&](const std::string& p) {
        return std::find(allowed.begin(), allowed.end(), p) != allowed.end();
    };
    for (auto& [path, entry] : before) {
        if (isAllowed(path)) continue;
        auto it = after.find(path);
        if (it == after.end())
            out.push_back("removed " + path);
        else if (!(it->second == entry))
            out.push_back("changed " + path);
    }
    for (auto& [path, entry] : after)
        if (!isAllowed(path) && !before.count(path)) out.push_back("added " + path);
    return out;
}

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, IsReportedAndTheGameGoesOnWhereItCan) {
    const Case& c = GetParam();
    GameFolder folder;
    c.damage(folder);
    if (HasFatalFailure()) return;
    const auto before = folder.Snapshot();

    std::vector<std::string> args;
    if (c.windowed)
        args = {"--seconds", "1.5"};
    else
        args = {"--headless", "--frames", "120"};
    for (auto& a : c.args)
        args.push_back(Expand(a, folder));
    const GameRun run = folder.Run(args, c.windowed ? 60 : 20);
    const std::string context = "log:\n" + run.log + "stderr:\n" + run.stderrText;

    ASSERT_FALSE(run.timedOut) << "the game hung\n" << context;
    ASSERT_EQ(run.signal, 0) << "the game crashed\n" << context;
    // Under the sanitizer builds a report ends the game with status 1 too, the status of a refusal.
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(run.stderrText.find(report), std::string::npos) << context;
    EXPECT_EQ(run.exitCode, c.outcome == Outcome::Refuses ? 1 : 0) << context;
    const bool reachedMenu = run.log.find("[SceneManager] Scene activated: MainMenu") != std::string::npos;
    EXPECT_EQ(reachedMenu, c.outcome == Outcome::ReachesMenu) << context;
    if (c.outcome == Outcome::StaysInBoot) {
        EXPECT_NE(run.log.find("[SceneManager] Scene activated: Boot"), std::string::npos) << context;
    }

    for (const auto& line : c.lines) {
        bool found = false;
        size_t start = 0;
        while (!found && start < run.log.size()) {
            size_t end = run.log.find('\n', start);
            std::string_view l(run.log.data() + start,
                               (end == std::string::npos ? run.log.size() : end) - start);
            found = true;
            for (const auto& part : line)
                found = found && l.find(Expand(part, folder)) != std::string_view::npos;
            start = end == std::string::npos ? run.log.size() : end + 1;
        }
        EXPECT_TRUE(found) << "no line with: " << Expand(line.front(), folder) << "\n" << context;
    }
    EXPECT_TRUE(IsValidUtf8(run.log)) << "the log is not valid UTF-8\n" << context;

    for (const auto& d : Differences(before, folder.Snapshot(), c.mayChange))
        ADD_FAILURE() << "the game changed its tree: " << d;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace BadInput
