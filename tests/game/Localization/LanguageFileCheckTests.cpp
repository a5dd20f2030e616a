#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Validate.h"
#include "game/Localization/LanguageFileCheck.h"
#include "game/Localization/LocalizationData.h"
#include "tests/TestPaths.h"
#include "tests/game/StoryTestSupport.h"

using namespace Brevmoor::Localization;

namespace {

// Read from the system, so the tests need this font installed at exactly this path.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string FullFile(const std::string& newGame, const std::string& extra = "") {
    std::string cps;
    for (const char* cp : LocalizationData::Checkpoints::kNames)
        cps += std::string(cps.empty() ? "" : ",") + "\"" + cp +
               "\": {\"monologue\": \"Thunder.\", \"task\": \"Find the light\"}";
    // Each text its own name: "back": "back".
    auto group = [](const char* name, const auto& names) {
        std::string texts;
        for (const char* text : names)
            texts += std::string(texts.empty() ? "" : ",") + "\"" + text + "\": \"" + text + "\"";
        return std::string(", \"") + name + "\": {" + texts + "}";
    };
    return "{\"ui\": {\"newGame\": \"" + newGame +
           "\", \"loading\": \"Loading\", \"actionHint\": \"Click\"}," +
           "\"intro\": {\"line1\": \"a\", \"line2\": \"b\", \"line3\": \"c\"}, \"checkpoints\": {" + cps +
           "}" + group("settings", LocalizationData::Settings::kNames) +
           group("prompts", LocalizationData::Prompts::kNames) +
           group("consent", LocalizationData::Consent::kNames) + extra + "}";
}

class LanguageFileCheckTest : public StoryTest::StoryWorld {
protected:
    std::string Path(const std::string& name) { return (dir / "assets" / "Localization" / name).string(); }
    // Keeps the checker's order. The cut takes the folder plus one character, the slash after it,
    // and only where the folder first occurs, so expected lines can start their path at assets/.
    std::vector<std::string> Check(const std::vector<std::string>& names) {
        std::vector<std::string> files;
        for (auto& n : names)
            files.push_back(Path(n));
        std::vector<std::string> out;
        for (auto& p : CheckLanguageFiles(files, kFont)) {
            std::string s = p.ToString();
            auto at = s.find(dir.string());
            if (at != std::string::npos) s.replace(at, dir.string().size() + 1, "");
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(LanguageFileCheckTest, ShippedFilesHaveNoError) {
    const std::string source = Tests::SourceDir();
    auto problems = CheckLanguageFiles(DefaultLanguageFiles(std::string(source) + "/assets"), kFont);
    for (const auto& p : problems)
        EXPECT_FALSE(p.isError) << p.ToString();
    std::ostringstream out;
    EXPECT_EQ(ValidateLanguageFiles({}, std::string(source) + "/assets", out), 0) << out.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(LanguageFileCheckTest, MissingKeysUndrawableCharactersAndEmptyTexts) {
    WriteAsset("Localization/en.json", FullFile("New Game", R"(, "final": {"line1": "The end."})"));
    WriteAsset("Localization/ru.json", FullFile("Новая игра"));
    WriteAsset("Localization/pt.json", R"({"ui": {"newGame": "", "loading": "Carregando \u0f00"}})");
    auto lines = Check({"en.json", "ru.json", "pt.json"});
    std::vector<std::string> expected = {
        "error: assets/Localization/pt.json: intro.line1: missing",
    };
    auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE(has("error: assets/Localization/ru.json: final.line1: missing (present in en.json)"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: intro.line1: missing"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: checkpoints.checkpoint6.task: missing"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: settings.mainMenu: missing"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: checkpoints.fuseBox.task: missing"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: prompts.takeFlashlight: missing"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: consent.policy: missing"));
    EXPECT_TRUE(has("warning: assets/Localization/pt.json: ui.newGame: empty text"));
    EXPECT_TRUE(has("error: assets/Localization/pt.json: ui.loading: the font cannot draw U+0F00"));
    EXPECT_FALSE(has("error: assets/Localization/en.json: final.line1: missing (present in en.json)"));
    for (const auto& l : lines)
        EXPECT_EQ(l.find("en.json: "), std::string::npos) << "en.json is complete: " << l;
}

// A checkpoint a scene adds has its two texts in every language, as the story's own have.
TEST_F(LanguageFileCheckTest, AnAddedCheckpointNeedsBothTextsInEveryLanguage) {
    const std::string attic = R"("atticDoor": {"monologue": "The attic.", "task": "Close it"}, )";
    auto with = [&](const std::string& file, const std::string& checkpoint) {
        std::string text = FullFile("New Game");
        text.insert(text.find("\"checkpoints\": {") + 16, checkpoint);
        WriteAsset("Localization/" + file, text);
    };
    with("en.json", attic);
    with("ru.json", R"("atticDoor": {"monologue": "Чердак."}, )");
    with("pt.json", "");
    EXPECT_EQ(
        Check({"en.json", "ru.json", "pt.json"}),
        (std::vector<std::string>{
            "error: assets/Localization/ru.json: checkpoints.atticDoor.task: missing",
            "error: assets/Localization/pt.json: checkpoints.atticDoor.monologue: missing (present in "
            "en.json)",
            "error: assets/Localization/pt.json: checkpoints.atticDoor.task: missing (present in en.json)"}));
    with("ru.json", attic);
    with("pt.json", attic);
    EXPECT_EQ(Check({"en.json", "ru.json", "pt.json"}), std::vector<std::string>{});
}

// The game keeps the last of two texts under one key; the author would not know the first is lost.
TEST_F(LanguageFileCheckTest, AKeyWrittenTwiceIsAnErrorAndTheGameKeepsTheLastText) {
    std::string text = FullFile("New Game", R"(, "final": {"line1": "One", "line1": "Two"})");
    text.replace(text.find("\"loading\""), 0, "\"newGame\": \"Second\", ");
    WriteAsset("Localization/en.json", text);
    EXPECT_EQ(
        Check({"en.json"}),
        (std::vector<std::string>{
            "error: assets/Localization/en.json: ui.newGame: written more than once; only the last text "
            "counts",
            "error: assets/Localization/en.json: final.line1: written more than once; only the last text "
            "counts"}));
    ParseResult parsed = ParseLocalizationData(text);
    ASSERT_TRUE(parsed.data);
    EXPECT_EQ(parsed.data->ui->newGame, "Second");
    EXPECT_EQ(parsed.duplicateKeys, (std::vector<std::string>{"ui.newGame", "final.line1"}));
    EXPECT_EQ(ParseLocalizationData(FullFile("New Game")).duplicateKeys, std::vector<std::string>{});
}

TEST_F(LanguageFileCheckTest, UnreadableAndUnparsableFilesAreErrors) {
    WriteAsset("Localization/en.json", "{\"ui\": ");
    // 2 << 20 is 2097152, the number in the expected message. Spaces alone are no JSON either, but
    // the size is what gets reported.
    WriteAsset("Localization/big.json", std::string(2 << 20, ' '));
    auto lines = Check({"en.json", "none.json", "big.json"});
    ASSERT_EQ(lines.size(), 3u);
    // rfind from position 0 can match only at the start, so the rest of the parser's wording is
    // left open.
    EXPECT_EQ(lines[0].rfind("error: assets/Localization/en.json: [json.exception.parse_error", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("error: assets/Localization/none.json: cannot read the file", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("error: assets/Localization/big.json: the file is 2097152 bytes", 0), 0u)
        << lines[2];

    auto problems = CheckLanguageFiles({}, (dir / "missing.ttf").string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].isError);
}

TEST_F(LanguageFileCheckTest, ATruncatedFontIsAnErrorNamingItNotACrash) {
    std::ifstream in(kFont, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteAsset("fonts/DejaVuSans.ttf", bytes.substr(0, bytes.size() / 3));
    WriteAsset("Localization/en.json", FullFile("New Game"));
    std::string font = (dir / "assets" / "fonts" / "DejaVuSans.ttf").string();
    EXPECT_EQ(DefaultFontFile((dir / "assets").string()), font)
        << "the asset folder's copy is the game's font";
    // The language file is complete, and the font costs one error in all, not one per character.
    // The path stays whole because the checker is called without Check.
    auto problems = CheckLanguageFiles({Path("en.json")}, font);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(),
              "error: " + font +
                  ": cannot load the font (not a font SDL_ttf can open (Couldn't load font "
                  "file)), so no character can be checked");
}

}  // namespace

namespace {

TEST_F(LanguageFileCheckTest, AFileCheckedAloneHoldsEveryKeyItself) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    std::string full = FullFile("Новая игра");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = full;
        return t.replace(t.find(from), from.size(), to);
    };
    const Case cases[] = {
        {"complete", full, {}},
        {"a key absent from a group that is present",
         replaced(", \"loading\": \"Loading\"", ""),
         {"error: assets/Localization/ru.json: ui.loading: missing"}},
        {"a settings text absent",
         replaced(",\"back\": \"back\"", ""),
         {"error: assets/Localization/ru.json: settings.back: missing"}},
        {"a prompt absent",
         replaced("\"openCellar\": \"openCellar\",", ""),
         {"error: assets/Localization/ru.json: prompts.openCellar: missing"}},
        {"the privacy policy absent",
         replaced(",\"policy\": \"policy\"", ""),
         {"error: assets/Localization/ru.json: consent.policy: missing"}},
        {"a key that is null",
         replaced("\"Loading\"", "null"),
         {"error: assets/Localization/ru.json: ui.loading: missing"}},
        {"closing lines of another shape cost only themselves",
         FullFile("Новая игра", R"(, "final": ["x"])"),
         {"warning: assets/Localization/ru.json: final: expected an object of texts, got array; the closing "
          "lines "
          "are skipped"}},
        {"a mapping failure is the one error",
         R"({"ui": []})",
         {"error: assets/Localization/ru.json: ui: expected an object, got array"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAsset("Localization/ru.json", c.text);
        EXPECT_EQ(Check({"ru.json"}), c.lines);
    }
}

// Through `brevmoor validate`'s runner: a language file is checked by its own rules, once.
TEST_F(LanguageFileCheckTest, ValidateChecksLanguageFilesAsTheirOwnKind) {
    const std::string ru = (dir / "assets" / "Localization" / "ru.json").string();
    WriteAsset("scenes.json", R"(["scenes/Boot.json"])");
    WriteAsset("scenes/Boot.json", R"({"objects": []})");
    for (const char* code : {"en", "ru", "pt"})
        WriteAsset(std::string("Localization/") + code + ".json", FullFile("New Game"));
    WriteAsset("Localization/es.json", R"({"ui": {"newGame": "Nuevo juego"}})");
    Engine::Validator validator;
    validator.AddKind(LanguageFileKind());
    auto run = [&](const std::vector<std::string>& files) {
        std::ostringstream out;
        int errors = validator.Run(files, out);
        return std::pair(errors, out.str());
    };
    auto [folderErrors, folder] = run({});
    EXPECT_EQ(folderErrors, 53) << folder;  // es.json, added beside the shipped three, lacks 53 keys
    EXPECT_NE(folder.find("Localization/es.json: ui.loading: missing"), std::string::npos) << folder;

    WriteAsset("Localization/ru.json", "{\"ui\": ");
    auto [givenErrors, given] = run({ru});
    EXPECT_EQ(givenErrors, 1) << given;
    EXPECT_EQ(given.rfind("error: " + ru + ": [json.exception.parse_error", 0), 0u) << given;
}

}  // namespace
