// The real game binary against damaged files. Each case damages one file of a fresh copy of the
// build's asset folder (or the preferences file, or a file named on the command line), runs the
// game for a couple of seconds from the boot scene and checks that it
// - neither crashes nor hangs, and ends as the case says (goes on to the menu, stays in the boot
//   scene when the menu cannot load, or refuses to start);
// - logs a line naming the damaged file for each problem, and its log stays valid UTF-8;
// - changes nothing in its tree but what the case allows (a damaged preferences file may be kept
//   aside as .bad); hostile paths point at FIFOs, which would block anyone who opened them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/badinput/GameFolder.h"

namespace BadInput {
namespace {

// The test body reads these from the exit status and the log. ReachesMenu needs status 0 and
// MainMenu's activation line; StaysInBoot needs status 0, Boot's activation line and none for
// MainMenu; Refuses needs status 1 and no activation line for MainMenu.
enum class Outcome { ReachesMenu, StaysInBoot, Refuses };

using Lines = std::vector<std::vector<std::string>>;

/// `brevmoor validate` over the same tree after the game's run: the whole asset folder, or files.
struct ValidateRun {
    std::vector<std::string> files = {};
    /// Lines its output must hold (as Case::lines); none: it must find no error.
    Lines lines = {};
};

struct Case {
    const char* name;
    std::function<void(const GameFolder&)> damage;
    std::vector<std::string> args = {};
    /// Lines the log (or stderr) must hold: every fragment of an entry in one line. "{tree}" is the tree.
    Lines lines = {};
    Outcome outcome = Outcome::ReachesMenu;
    /// Paths below the tree the game may change (one ending in '/': everything below it).
    std::vector<std::string> mayChange = {};
    bool windowed = false;
    /// What validate says about the same damage: it reports what the game refuses.
    std::vector<ValidateRun> validate = {};
    /// Environment of the run ("{tree}" expands), --prefs or not, the largest file it may write.
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
    bool prefsOption = true;
    std::size_t fileSizeLimit = 0;
    /// Further checks of the tree after the run.
    std::function<void(const GameFolder&)> after = {};
};

const std::string kMenu = "assets/scenes/MainMenu.json";
// Where the menu places the story's singletons (its LocalizationManager among them).
const std::string kPersistentPart = R"("part": "scenes/parts/Persistent.json")";
const std::string kFont = "assets/fonts/DejaVuSans.ttf";
const std::string kAdSettings = "assets/ads/sandbox.json";

// Reads from the source tree, not from the copied assets, for damaged files kept ready-made beside
// the tests. A file that cannot be opened gives an empty string.
std::string SourceFile(const std::string& relative) {
    std::ifstream in(Tests::SourceDir() + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rounds down, so a file of 5 bytes keeps its first 2. A JSON object cut this way loses its
// closing brace and can no longer parse.
std::string Half(const GameFolder& f, const std::string& file) {
    std::string text = f.Read(file);
    return text.substr(0, text.size() / 2);
}

// Changes the first occurrence only. If the shipped file no longer holds the text, the assertion
// fails here, so a case cannot quietly run on a file that was never damaged. The assertion leaves
// only this function, which is why the test body checks for a fatal failure afterwards.
void Edit(const GameFolder& f, const std::string& file, const std::string& from, const std::string& to) {
    std::string text = f.Read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
    f.Write(file, text.replace(at, from.size(), to));
}

// Nested(2, "x") gives "[[x]]". The brackets balance, so depth is the only thing wrong with the
// text. When a file holds nothing else, the bracket in column 129 opens level 129, the place where
// the scene loader is expected to report its limit of 128.
std::string Nested(int depth, const std::string& inner = "") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

const std::vector<std::string> kDamagedPrefs = {"prefs.json", "prefs.json.bad"};
const std::string kSound = "assets/sounds/rain.ogg";

// A file of `bytes` that takes no disk: reading it whole would take that much memory and time.
void Sparse(const GameFolder& f, const std::string& relative, std::uintmax_t bytes) {
    f.Write(relative, "{");
    std::filesystem::resize_file(f.tree() / relative, bytes);
}

void Link(const GameFolder& f, const std::string& relative, const std::filesystem::path& target) {
    f.Remove(relative);
    std::filesystem::create_symlink(target, f.tree() / relative);
}

const Lines kNoValidateError = {};

const Case kCases[] = {
    // The scene list.
    {"SceneListTruncated",
     [](const GameFolder& f) { f.Write("assets/scenes.json", f.Read("assets/scenes.json").substr(0, 30)); },
     {},
     {{"[SceneManager] scenes.json: line 1, column ", "malformed JSON"}},
     Outcome::Refuses},
    {"SceneListWrongTypes",
     [](const GameFolder& f) {
         // Entry 2 is a proper scene path, while a number and an object take the places before it.
         // Both wrong entries must be reported by index, so reading may not stop at the first.
         f.Write("assets/scenes.json", R"([1, {"path": "scenes/Boot.json"}, "scenes/MainMenu.json"])");
     },
     {},
     {{"[SceneManager] scenes.json: [0]: expected a scene path"},
      {"[SceneManager] scenes.json: [1]: expected a scene path"}},
     Outcome::Refuses},
    {"SceneListLeavesTheAssetFolder",
     [](const GameFolder& f) {
         // Seen from the asset folder, ../outside.json is this FIFO. Opening it for reading would
         // block for want of a writer, so a game that followed the path would run into the time
         // limit instead of passing unnoticed.
         f.MakeFifo("outside.json");
         // Names the same FIFO twice, once by climbing out of the asset folder and once by its
         // absolute path, because the two are refused with different messages.
         f.Write("assets/scenes.json", R"(["scenes/Boot.json", "../outside.json", ")" +
                                           (f.tree() / "outside.json").string() + "\"]");
     },
     {},
     {{"[SceneManager] scenes.json: [1]: asset path leaves the asset folder: ../outside.json"},
      {"[SceneManager] scenes.json: [2]: asset path is absolute: {tree}/outside.json"}},
     Outcome::Refuses},
    {.name = "SceneListHuge",
     .damage = [](const GameFolder& f) { Sparse(f, "assets/scenes.json", 2u << 20); },
     .lines =
         {{"[SceneManager] Cannot read the scene list: scenes.json: the file is 2097152 bytes, more than the "
           "limit of 1048576"}},
     .outcome = Outcome::Refuses,
     .validate =
         {{.lines = {{"{tree}/assets/scenes.json: cannot read the file: the file is 2097152 bytes"}}}}},
    {.name = "AssetFolderMissing",
     .damage = [](const GameFolder&) {},
     .args = {"--assets", "{tree}/nothing"},
     .lines = {{"[SceneManager] Cannot read the scene list: not found: scenes.json (the asset folder "
                "{tree}/nothing does not exist)"}},
     .outcome = Outcome::Refuses},
    {"SceneListNamesAMissingScene",
     [](const GameFolder& f) {
         // The list itself is well formed, so Boot still starts and the failure comes only when
         // the game moves on to the second scene.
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
         Edit(
             f, kMenu, kPersistentPart,
             kPersistentPart +
                 R"(, "overrides": {"localization": {"LocalizationManager": {"supportedLanguages": "en"}}})");
     },
     {},
     {{"scenes/MainMenu.json: objects[",
       "].overrides.localization.LocalizationManager.supportedLanguages: expected an array, got a string"}},
     Outcome::StaysInBoot},
    {"MenuSceneNestedDeep",
     [](const GameFolder& f) { f.Write(kMenu, Nested(100000)); },
     {},
     {{"scenes/MainMenu.json: line 1, column 129: nested deeper than 128 levels"}},
     Outcome::StaysInBoot},
    {"MenuSceneInvalidUtf8",
     [](const GameFolder& f) { Edit(f, kMenu, R"("Reset")", "\"Re\xff\xfeset\""); },
     {},
     {{"scenes/MainMenu.json: line ", "malformed JSON"}},
     Outcome::StaysInBoot},
    // 6 GB that take no disk: once read whole (and std::bad_alloc under a memory limit).
    {.name = "MenuSceneHuge",
     .damage = [](const GameFolder& f) { Sparse(f, kMenu, 6ull << 30); },
     .lines = {{"[SceneManager] ",
                "scenes/MainMenu.json: the file is 6442450944 bytes, more than the limit of "
                "16777216"}},
     .outcome = Outcome::StaysInBoot,
     .validate = {{.lines = {{"scenes/MainMenu.json: cannot read the file: the file is 6442450944 bytes"}}},
                  {.files = {"{tree}/" + kMenu},
                   .lines = {{"{tree}/" + kMenu + ": cannot read the file: the file is 6442450944 bytes"}}}}},
    // Under the limit of validate FILE once and over it for validate: both the game's limit now.
    {.name = "MenuSceneOverTheLimit",
     .damage = [](const GameFolder& f) { Sparse(f, kMenu, 20u << 20); },
     .lines = {{"[SceneManager] ", "scenes/MainMenu.json: the file is 20971520 bytes"}},
     .outcome = Outcome::StaysInBoot,
     .validate = {{.lines = {{"scenes/MainMenu.json: cannot read the file: the file is 20971520 bytes"}}},
                  {.files = {"{tree}/" + kMenu},
                   .lines = {{"{tree}/" + kMenu + ": cannot read the file: the file is 20971520 bytes"}}}}},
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

    // A sound that is there but does not load costs only itself: the game plays on without it.
    {.name = "SoundFileTruncated",
     .damage = [](const GameFolder& f) { f.Write(kSound, f.Read(kSound).substr(0, 1000)); },
     .lines = {{"[Audio] Cannot load clip 'sounds/rain.ogg': not a readable Ogg Vorbis file (",
                "; playing on without it"}},
     .validate = {{.lines = {{"sounds/rain.ogg: cannot load the sound: not a readable Ogg Vorbis file ("}}}}},
    // Once a crash of the decoder at the start of the game.
    {.name = "SoundWithDamagedHeaders",
     .damage =
         [](const GameFolder& f) {
             f.Write(kSound, SourceFile("tests/fuzz/corpus/audio_clip/regress-damaged-header.ogg"));
         },
     .lines =
         {{"[Audio] Cannot load clip 'sounds/rain.ogg': not a readable Ogg Vorbis file (a damaged Vorbis "
           "header); playing on without it"}},
     .validate = {{.lines = {{"sounds/rain.ogg: cannot load the sound: not a readable Ogg Vorbis file"}}}}},
    // 36 KB that would decode to minutes on minutes.
    {.name = "SoundTooLong",
     .damage =
         [](const GameFolder& f) { f.Write(kSound, SourceFile("tests/sounds/ElevenMinutesOfSilence.ogg")); },
     .lines = {{"[Audio] Cannot load clip 'sounds/rain.ogg': longer than a clip may be (more than 28800000 "
                "samples, 5 minutes of 48 kHz stereo); playing on without it"}},
     .validate = {{.lines = {{"sounds/rain.ogg: cannot load the sound: longer than a clip may be"}}}}},
    {.name = "SoundTooLarge",
     .damage = [](const GameFolder& f) { Sparse(f, kSound, 100u << 20); },
     .lines =
         {{"[Audio] Cannot load clip 'sounds/rain.ogg': sounds/rain.ogg: the file is 104857600 bytes, more "
           "than the limit of 67108864; playing on without it"}},
     .validate = {{.lines = {{"sounds/rain.ogg: cannot read the file: the file is 104857600 bytes"}}}}},
    {.name = "SoundIsAFifo",
     .damage = [](const GameFolder& f) { f.MakeFifo(kSound); },
     .lines = {{"[Audio] Cannot load clip 'sounds/rain.ogg': sounds/rain.ogg: not a regular file (a FIFO)"}},
     .validate = {{.lines = {{"sounds/rain.ogg: cannot read the file: not a regular file (a FIFO)"}}}}},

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
         // Only Russian is damaged here. The menu must still come up with the other languages
         // intact.
         f.Write("assets/Localization/ru.json", Half(f, "assets/Localization/ru.json"));
     },
     {},
     {{"Failed to parse localization data for ru: Localization/ru.json: "}}},
    {"LanguageFileWrongTypes",
     [](const GameFolder& f) { f.Write("assets/Localization/en.json", R"({"ui": "New game"})"); },
     {},
     {{"Failed to parse localization data for en: Localization/en.json: ui: expected an object, got "
       "string"}}},
    // Refused by its size before a byte is read: reading it took 2 GB and 8 s.
    {.name = "LanguageFileHuge",
     .damage = [](const GameFolder& f) { Sparse(f, "assets/Localization/pt.json", 1u << 30); },
     .lines =
         {{"Failed to load localization file: Localization/pt.json: the file is 1073741824 bytes, more than "
           "the limit of 1048576"}},
     .validate = {{.lines = {{"error: {tree}/assets/Localization/pt.json: the file is 1073741824 bytes, more "
                              "than the limit of 1048576"}}}}},
    {.name = "LanguageFileKeyWrittenTwice",
     .damage =
         [](const GameFolder& f) {
             Edit(f, "assets/Localization/en.json", R"("newGame":)", R"("newGame": "Lost", "newGame":)");
         },
     .lines = {{"warning Localization data for en: Localization/en.json: ui.newGame: written more than once; "
                "only the last text counts"}},
     .validate =
         {{.lines = {{"error: {tree}/assets/Localization/en.json: ui.newGame: written more than once"}}}}},
    {"LanguageFileInvalidUtf8",
     [](const GameFolder& f) {
         // The bytes d0 9d and d0 be are complete two-byte characters; the ff between them can
         // never occur in UTF-8. The later check on the log also makes sure that such a byte is
         // not passed on raw in a message.
         f.Write("assets/Localization/ru.json", "{\"ui\": {\"newGame\": \"\xd0\x9d\xff\xd0\xbe\"}}");
     },
     {},
     {{"Failed to parse localization data for ru: Localization/ru.json: "}}},
    {"LanguageFileNestedDeep",
     [](const GameFolder& f) {
         // Unlike the deeply nested scene file, the expected report here is the wrong type at
         // ui.newGame, not the depth.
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
         Edit(f, kMenu, kPersistentPart,
              kPersistentPart + R"(, "overrides": {"localization": {"LocalizationManager":)"
                                R"( {"supportedLanguages": ["en", "../../outside", "a/b"]}}})");
     },
     {},
     {{"Failed to load localization file: Localization/../../outside.json"},
      {"Failed to load localization file: Localization/a/b.json"}}},
    {"SavedLanguageLeavesTheFolder",
     [](const GameFolder& f) {
         // The preferences are well formed and the value is a string, so no damage line is
         // expected. As mayChange is empty, prefs.json must also stay exactly as written.
         f.MakeFifo("outside.json");
         f.Write("prefs.json", R"({"SelectedLanguage": "../../outside"})");
     },
     {},
     {}},
    {"LanguageOptionWithASlash",
     [](const GameFolder& f) { f.MakeFifo("assets/Localization/a/b.json"); },
     {"--lang", "a/b"},
     {}},

    // A language the asset folder has no file for: once saved for good, and every later start
    // showed raw keys.
    {.name = "LanguageOptionWithoutAFile",
     .damage = [](const GameFolder&) {},
     .args = {"--lang", "xx"},
     .lines = {{"warning [Language] --lang 'xx': the asset folder has no Localization/xx.json; ignored"}}},

    // The log file: never waited on, never anything but a regular file.
    {.name = "LogFileIsAFifo",
     .damage = [](const GameFolder& f) { f.MakeFifo("log.fifo"); },
     .args = {"--log", "{tree}/log.fifo"},
     .lines = {{"brevmoor: cannot open the log file {tree}/log.fifo: not a regular file (a FIFO)"}},
     .outcome = Outcome::Refuses},
    {.name = "LogFileIsAFolder",
     .damage = [](const GameFolder& f) { f.MakeFolder("log"); },
     .args = {"--log", "{tree}/log"},
     .lines = {{"brevmoor: cannot open the log file {tree}/log: not a regular file (a directory)"}},
     .outcome = Outcome::Refuses},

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
    {"SavedCheckpointDamaged",
     [](const GameFolder& f) {
         f.Write("prefs.json", R"({"SavedCheckpoint": "{\"version\": 1, \"scene\": "})");
     },
     {},
     {{"[StorySave] The saved checkpoint in {tree}/prefs.json cannot be read (not a JSON object): it is "
       "dropped"}},
     Outcome::ReachesMenu,
     {"prefs.json"}},
    // Not the game's files: named by the player, never renamed, never waited on.
    {"PreferencesPathIsAFolder",
     [](const GameFolder& f) { f.MakeFolder("prefsdir"); },
     {"--prefs", "{tree}/prefsdir"},
     {{"[Preferences] ", "{tree}/prefsdir"}}},
    {"PreferencesPathIsAFifo",
     [](const GameFolder& f) { f.MakeFifo("prefs.fifo"); },
     {"--prefs", "{tree}/prefs.fifo"},
     {{"[Preferences] ", "{tree}/prefs.fifo"}}},

    // A link stays a link: what it leads to is read and replaced, in a folder of the player's.
    {.name = "PreferencesPathIsALink",
     .damage =
         [](const GameFolder& f) {
             f.Write("real/prefs.json", R"({"SelectedLanguage": "ru"})");
             Link(f, "prefs.json", "real/prefs.json");
         },
     .args = {"--lang", "pt"},
     .mayChange = {"real/prefs.json"},
     .after =
         [](const GameFolder& f) {
             EXPECT_NE(f.Read("real/prefs.json").find(R"("SelectedLanguage": "pt")"), std::string::npos)
                 << f.Read("real/prefs.json");
         }},
    // Once the link itself was renamed to .bad.
    {.name = "PreferencesLinkToADamagedFile",
     .damage =
         [](const GameFolder& f) {
             f.Write("real/prefs.json", R"({"SelectedLanguage": )");
             Link(f, "prefs.json", "real/prefs.json");
         },
     .lines = {{"[Preferences] {tree}/real/prefs.json is damaged (not valid JSON); kept as "
                "{tree}/real/prefs.json.bad"}},
     .mayChange = {"real/prefs.json", "real/prefs.json.bad"}},
    {.name = "PreferencesLinkIntoAFolderNotThePlayers",
     .damage =
         [](const GameFolder& f) {
             f.Write("theirs/prefs.json", R"({"SelectedLanguage": "ru"})");
             // As root every folder is the player's but one given away; otherwise /etc is not.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown((f.tree() / "theirs").c_str(), 65534, 65534), 0);
                 Link(f, "prefs.json", f.tree() / "theirs" / "prefs.json");
             } else {
                 Link(f, "prefs.json", "/etc/brevmoor-prefs.json");
             }
         },
     .args = {"--lang", "pt"},
     .lines = {{"warning [Preferences] cannot use {tree}/prefs.json: it is a symbolic link to ",
                ", in a folder that is not yours; using defaults, and the file is left alone"},
               {"error [Preferences] cannot save {tree}/prefs.json: it is a symbolic link to "}}},
    // What saves killed before their rename left behind.
    {.name = "PreferencesStaleTemporaries",
     .damage =
         [](const GameFolder& f) {
             f.Write("prefs.json", R"({"SelectedLanguage": "ru"})");
             f.Write("prefs.json.tmp-a1B2c3", R"({"SelectedLanguage": )");
             f.Write("prefs.json.tmp-Zz9Yy8", "");
         },
     .lines =
         {{"[Preferences] removed 2 temporary file(s) an interrupted save left beside {tree}/prefs.json"}},
     .mayChange = {"prefs.json.tmp-a1B2c3", "prefs.json.tmp-Zz9Yy8"},
     .after =
         [](const GameFolder& f) {
             EXPECT_FALSE(std::filesystem::exists(f.tree() / "prefs.json.tmp-a1B2c3"));
             EXPECT_FALSE(std::filesystem::exists(f.tree() / "prefs.json.tmp-Zz9Yy8"));
         }},
    // Without a usable home nothing is created anywhere (once ./.local/share/brevmoor, or a
    // missing home's whole tree): the settings last for the run.
    {.name = "HomeUnset",
     .damage = [](const GameFolder&) {},
     .args = {"--lang", "ru"},
     .lines =
         {{"warning [Preferences] no folder to keep settings in (HOME is not set); settings last until the "
           "game ends"}},
     .env = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}},
     .prefsOption = false},
    {.name = "HomeEmpty",
     .damage = [](const GameFolder&) {},
     .args = {"--lang", "ru"},
     .lines = {{"warning [Preferences] no folder to keep settings in (HOME is not set)"}},
     .env = {{"HOME", ""}, {"XDG_DATA_HOME", ""}},
     .prefsOption = false},
    {.name = "HomeMissing",
     .damage = [](const GameFolder&) {},
     .args = {"--lang", "ru"},
     .lines = {{"warning [Preferences] no folder to keep settings in (the home folder {tree}/nohome does not "
                "exist)"}},
     .env = {{"HOME", "{tree}/nohome"}, {"XDG_DATA_HOME", std::nullopt}},
     .prefsOption = false},
    // An existing home without its data folder yet (a new account) gets it, as other programs do.
    {.name = "HomeWithoutItsDataFolder",
     .damage = [](const GameFolder& f) { f.MakeFolder("newhome"); },
     .args = {"--lang", "ru"},
     .mayChange = {"newhome/.local", "newhome/.local/share", "newhome/.local/share/brevmoor",
                   "newhome/.local/share/brevmoor/preferences.json"},
     .env = {{"HOME", "{tree}/newhome"}, {"XDG_DATA_HOME", std::nullopt}},
     .prefsOption = false,
     .after =
         [](const GameFolder& f) {
             EXPECT_NE(f.Read("newhome/.local/share/brevmoor/preferences.json").find(R"("ru")"),
                       std::string::npos);
         }},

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
    // The settings follow the asset folder's rules, and validate says what the game refuses.
    {.name = "SandboxSettingsIsAFifo",
     .damage = [](const GameFolder& f) { f.MakeFifo(kAdSettings); },
     .lines = {{"[AdsSdk] {tree}/assets/ads/sandbox.json: not a regular file (a FIFO)"}},
     .validate = {{.lines = {{"{tree}/assets/ads/sandbox.json: not a regular file (a FIFO)"}}}}},
    {.name = "SandboxSettingsIsAFolder",
     .damage = [](const GameFolder& f) { f.MakeFolder(kAdSettings); },
     .lines = {{"[AdsSdk] {tree}/assets/ads/sandbox.json: not a regular file (a directory)"}},
     .validate = {{.lines = {{"{tree}/assets/ads/sandbox.json: not a regular file (a directory)"}}}}},
    {.name = "SandboxSettingsIsADevice",
     .damage =
         [](const GameFolder& f) {
             f.Remove(kAdSettings);
             if (::mknod((f.tree() / kAdSettings).c_str(), S_IFCHR | 0644, ::makedev(1, 5)) != 0)
                 GTEST_SKIP() << "making a device needs root";
         },
     .lines = {{"[AdsSdk] {tree}/assets/ads/sandbox.json: not a regular file (a character device)"}},
     .validate = {{.lines = {{"{tree}/assets/ads/sandbox.json: not a regular file (a character device)"}}}}},
    // Through a link it would have blocked on the FIFO it leads to.
    {.name = "SandboxSettingsLeadOutOfTheAssetFolder",
     .damage =
         [](const GameFolder& f) {
             f.MakeFifo("outside.json");
             Link(f, kAdSettings, "../../outside.json");
         },
     .lines =
         {{"[AdsSdk] {tree}/assets/ads/sandbox.json: asset path leaves the asset folder: ads/sandbox.json"}},
     .validate = {{.lines = {{"{tree}/assets/ads/sandbox.json: asset path leaves the asset folder"}}}}},
    {.name = "SandboxSettingsHuge",
     .damage = [](const GameFolder& f) { Sparse(f, kAdSettings, 2u << 20); },
     .lines = {{"[AdsSdk] {tree}/assets/ads/sandbox.json: the file is 2097152 bytes, more than the limit of "
                "1048576"}},
     .validate = {{.lines = {{"{tree}/assets/ads/sandbox.json: the file is 2097152 bytes"}}}}},

    // An input script.
    {"InputScriptWithBadPathAndBytes",
     [](const GameFolder& f) {
         // Each line has its own fault and both must be reported, so reading goes on after the
         // first. The second message quotes the event name, which holds two bytes that are not
         // UTF-8; the expected fragment therefore ends at the opening quote, and the log check
         // covers what follows.
         f.Write("script.txt", "0.5 screenshot ../../outside.png\n1.0 cli\xff\xfe\n");
     },
     {"--input", "{tree}/script.txt"},
     {{"[Input] {tree}/script.txt:1: screenshot path must be relative and stay below the working folder: "
       "'../../outside.png'"},
      {"[Input] {tree}/script.txt:2: unknown event '"}},
     Outcome::Refuses},

    // Screenshots: a new file renamed over the old one, never a write through another of its names.
    {.name = "ScreenshotOverAHardLink",
     .damage =
         [](const GameFolder& f) {
             f.Write("script.txt", "0.5 screenshot shot.png\n");
             f.Write("outside.png", "keep");
             std::filesystem::create_hard_link(f.tree() / "outside.png", f.tree() / "work" / "shot.png");
         },
     .args = {"--input", "{tree}/script.txt"},
     .lines = {{"[Render] Screenshot saved: shot.png"}},
     .mayChange = {"work/shot.png"},
     .windowed = true,
     .after = [](const GameFolder& f) { EXPECT_EQ(f.Read("work/shot.png").substr(1, 3), "PNG"); }},
    // A full disk (here: the largest file the game may write) leaves the old picture, no empty one.
    {.name = "ScreenshotOnAFullDisk",
     .damage =
         [](const GameFolder& f) {
             f.Write("script.txt", "0.5 screenshot shot.png\n");
             f.Write("work/shot.png", "old");
         },
     .args = {"--input", "{tree}/script.txt"},
     .lines =
         {{"error [Render] Screenshot failed: shot.png: 'shot.png': cannot write the file: File too large"}},
     .windowed = true,
     .fileSizeLimit = 32u << 10},

    // The UI font: only a window measures and draws text.
    {.name = "UiFontTruncatedInAWindow",
     .damage = [](const GameFolder& f) { f.Write(kFont, f.Read(kFont).substr(0, 5000)); },
     .lines = {{"[Render] cannot load the UI font {tree}/" + kFont}},
     .windowed = true,
     // Once called "malformed JSON": any file was a scene to it.
     .validate = {{.files = {"{tree}/" + kFont},
                   .lines = {{"{tree}/" + kFont + ": cannot load the font: "}}}}},
    {.name = "UiFontHugeInAWindow",
     .damage = [](const GameFolder& f) { Sparse(f, kFont, 40u << 20); },
     .lines = {{"[Render] cannot load the UI font {tree}/" + kFont +
                ": the file is 41943040 bytes, more than the limit of 33554432"}},
     .windowed = true,
     .validate = {{.lines = {{"{tree}/" + kFont + ": cannot load the font (", "the file is 41943040 bytes"}}},
                  {.files = {"{tree}/" + kFont},
                   .lines = {{"{tree}/" + kFont + ": cannot load the font: the file is 41943040 bytes"}}}}},
    {.name = "UiFontAsItIsValidates",
     .damage = [](const GameFolder&) {},
     .validate = {{.files = {"{tree}/" + kFont}, .lines = kNoValidateError}}},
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

// Replaces every occurrence, since one expected line can name both prefs.json and its .bad copy.
// The search resumes at the start of the inserted path, so that path must not contain the key
// itself.
std::string Expand(std::string s, const GameFolder& f) {
    const std::string key = "{tree}";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at))
        s.replace(at, key.size(), f.tree().string());
    return s;
}

// Walks from character to character: the lead byte gives the length, and the bytes after it must
// have the form 10xxxxxx. An empty string passes.
bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // 0x41 gives 1 and 0xD0 gives 2, because 0xD0 >> 5 is 6. 0xFF, or a continuation byte such
        // as 0x9D in lead position, matches no pattern and gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The second test refuses a character cut off by the end of the text and keeps the loop
        // below from reading past it.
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
        return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) {
            return a == p || (!a.empty() && a.back() == '/' && p.starts_with(a));
        });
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

// Whether `text` holds a line with every fragment of each entry; the entries it lacks.
std::vector<std::string> MissingLines(const std::string& text, const Lines& lines, const GameFolder& f) {
    std::vector<std::string> missing;
    for (const auto& line : lines) {
        bool found = false;
        size_t start = 0;
        while (!found && start < text.size()) {
            size_t end = text.find('\n', start);
            std::string_view l(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
            found = true;
            for (const auto& part : line)
                found = found && l.find(Expand(part, f)) != std::string_view::npos;
            start = end == std::string::npos ? text.size() : end + 1;
        }
        if (!found) missing.push_back(Expand(line.front(), f));
    }
    return missing;
}

TEST_P(BadInput, IsReportedAndTheGameGoesOnWhereItCan) {
    const Case& c = GetParam();
    GameFolder folder;
    c.damage(folder);
    if (HasFatalFailure() || IsSkipped()) return;
    const auto before = folder.Snapshot();

    RunOptions run{.timeoutSeconds = c.windowed ? 60.0 : 20.0,
                   .prefsOption = c.prefsOption,
                   .fileSizeLimit = c.fileSizeLimit};
    if (c.windowed)
        run.args = {"--seconds", "1.5"};
    else
        run.args = {"--headless", "--frames", "120"};
    for (auto& a : c.args)
        run.args.push_back(Expand(a, folder));
    for (auto& [name, value] : c.env)
        run.env.emplace_back(name, value ? std::optional(Expand(*value, folder)) : std::nullopt);
    const GameRun game = folder.Run(run);
    const std::string context = "log:\n" + game.log + "stderr:\n" + game.stderrText;

    ASSERT_FALSE(game.timedOut) << "the game hung\n" << context;
    ASSERT_EQ(game.signal, 0) << "the game crashed\n" << context;
    // Under the sanitizer builds a report ends the game with status 1 too, the status of a refusal.
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(game.stderrText.find(report), std::string::npos) << context;
    EXPECT_EQ(game.exitCode, c.outcome == Outcome::Refuses ? 1 : 0) << context;
    const bool reachedMenu = game.log.find("[SceneManager] Scene activated: MainMenu") != std::string::npos;
    EXPECT_EQ(reachedMenu, c.outcome == Outcome::ReachesMenu) << context;
    if (c.outcome == Outcome::StaysInBoot) {
        EXPECT_NE(game.log.find("[SceneManager] Scene activated: Boot"), std::string::npos) << context;
    }
    // Lines the game writes before its log opens (or when it cannot open it) are on stderr only.
    for (const auto& missing : MissingLines(game.log + game.stderrText, c.lines, folder))
        ADD_FAILURE() << "no line with: " << missing << "\n" << context;
    EXPECT_TRUE(IsValidUtf8(game.log)) << "the log is not valid UTF-8\n" << context;

    // A window keeps its compiled shader programs beside the preferences: the game's own files.
    std::vector<std::string> mayChange = c.mayChange;
    if (c.windowed) mayChange.insert(mayChange.end(), {"shader-cache", "shader-cache/"});
    for (const auto& d : Differences(before, folder.Snapshot(), mayChange))
        ADD_FAILURE() << "the game changed its tree: " << d;
    if (c.after) c.after(folder);

    for (const ValidateRun& v : c.validate) {
        RunOptions check{.validate = true};
        for (auto& file : v.files)
            check.args.push_back(Expand(file, folder));
        const GameRun validate = folder.Run(check);
        const std::string output =
            "validate " + testing::PrintToString(check.args) + ":\n" + validate.stderrText;
        ASSERT_FALSE(validate.timedOut) << output;
        EXPECT_EQ(validate.exitCode, v.lines.empty() ? 0 : 1) << output;
        for (const auto& missing : MissingLines(validate.stderrText, v.lines, folder))
            ADD_FAILURE() << "validate has no line with: " << missing << "\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Google Test accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so each case name must keep to
                             // that.
                             return std::string(info.param.name);
                         });

// Two games share one preferences file: the second saves while the first plays, and the first's
// later save keeps it (once the first wrote its whole stale copy, and the second's change was
// lost). The first plays in a window, which takes real time, so its save comes seconds later.
TEST(TwoGames, SharingOnePreferencesFileKeepEachOthersChanges) {
    GameFolder folder;
    folder.Write("prefs.json", R"({"Volume": "50"})");
    folder.Write("script.txt", "8.0 call SettingsPanel ToggleInvertLook\n");
    RunningGame first =
        folder.Start({.args = {"--seconds", "9", "--input", (folder.tree() / "script.txt").string()},
                      .timeoutSeconds = 90,
                      .name = "first"});
    // Once its menu is up it has read the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (folder.LogSoFar(first).find("Scene activated: MainMenu") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(folder.LogSoFar(first).find("Scene activated: MainMenu"), std::string::npos)
        << folder.LogSoFar(first);

    const GameRun second =
        folder.Run({.args = {"--headless", "--frames", "30", "--lang", "ru"}, .name = "second"});
    ASSERT_EQ(second.exitCode, 0) << second.log << second.stderrText;
    const std::string between = folder.Read("prefs.json");
    const GameRun firstRun = folder.Wait(first);
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.log << firstRun.stderrText;
    EXPECT_NE(between.find(R"("SelectedLanguage": "ru")"), std::string::npos) << between;
    ASSERT_EQ(between.find("InvertLook"), std::string::npos) << "the first game saved before the second:\n"
                                                             << between;
    const std::string saved = folder.Read("prefs.json");
    for (const char* kept : {R"("SelectedLanguage": "ru")", R"("InvertLook": "1")", R"("Volume": "50")"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " is lost:\n" << saved;
}

}  // namespace
}  // namespace BadInput
