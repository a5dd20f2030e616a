// The build step that cuts the UI font down (tools/fontsubset/subset_font.py), run as the build
// runs it, on texts of our own.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// `status` holds what pclose gives: the wait status, not the plain exit code, so an exit code of 1
// reads as 256. Tests compare it with zero only. It stays -1 when the shell could not be started.
struct ScriptRun {
    int status;
    std::string output;
};

class FontSubset : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, hence a string of our own that it
        // may change.
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-font-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // With an error code to fill, a failed clean-up does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ScriptRun Subset(const std::string& output, const std::vector<std::string>& texts) {
        // The shell splits this line at spaces and nothing is quoted, so the paths must hold none.
        std::string cmd = std::string(BREVMOOR_FONT_PYTHON) + " " + Tests::SourceDir() +
                          "/tools/fontsubset/subset_font.py " + BREVMOOR_FONT_SOURCE + " " + output;
        for (auto& t : texts)
            cmd += " " + t;
        ScriptRun run{-1, {}};
        // The script's error stream is folded into the pipe, so `output` has the messages the
        // tests search.
        FILE* p = popen((cmd + " 2>&1").c_str(), "r");
        if (!p) return run;
        char buf[512];
        // Reads until the script closes its end; closing the pipe earlier could stop the script
        // while it still writes.
        while (size_t n = fread(buf, 1, sizeof buf, p))
            run.output.append(buf, n);
        run.status = pclose(p);
        return run;
    }
    fs::path dir_;
};

// stb_truetype copies no font data: `info_` points into `bytes_`, which must stay unchanged as
// long as glyphs are looked up. A copied Font would still point at the first one's bytes.
class Font {
public:
    explicit Font(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
        // A missing file reads as no bytes, and the check for that comes first so stb_truetype
        // never looks at an empty buffer.
        ok_ = !bytes_.empty() && stbtt_InitFont(&info_, data, stbtt_GetFontOffsetForIndex(data, 0)) != 0;
    }
    bool ok() const { return ok_; }
    // Glyph 0 is the font's "missing" glyph, so any other index means the character is there. Ask
    // only after ok().
    bool Has(char32_t c) const { return stbtt_FindGlyphIndex(&info_, static_cast<int>(c)) != 0; }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
    stbtt_fontinfo info_{};
    bool ok_ = false;
};

TEST_F(FontSubset, KeepsTheTextsCharactersAndTheAtlasSetAndLittleElse) {
    std::string lang = Write("en.json", R"({"ui.title": "Ωmega", "nested": {"x": ["ǅ"]}})");
    // In a raw string the \n stays two characters, so it is the script's JSON reader that decodes
    // it.
    std::string scene = Write("Scene.json", R"({"objects": [{"components": [{"text": "ɐ\nok"}]}]})");
    // Nothing here makes the fonts folder, so a passing run also shows that the script does.
    std::string out = (dir_ / "fonts" / "Font.ttf").string();
    ScriptRun run = Subset(out, {lang, scene});
    ASSERT_EQ(run.status, 0) << run.output;

    Font font(out);
    ASSERT_TRUE(font.ok());
    for (char32_t c : {U'Ω', U'ǅ', U'ɐ'})  // from the texts, strings nested at any depth
        EXPECT_TRUE(font.Has(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'A', U'7', U'é', U'ё', U'«', U'—', U'…'})  // the atlas's set, for text made in code
        EXPECT_TRUE(font.Has(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'λ', U'א', U'∑'})  // in the source font, used by nothing
        EXPECT_FALSE(font.Has(c)) << static_cast<unsigned>(c);
    EXPECT_LT(font.size(), Font(BREVMOOR_FONT_SOURCE).size() / 5);
}

TEST_F(FontSubset, ACharacterTheFontLacksFailsNamingTheFileAndTheCharacter) {
    std::string good = Write("en.json", R"({"a": "fine"})");
    std::string bad = Write("ru.json", R"({"a": "漢 and ☃ and 漢"})");
    std::string out = (dir_ / "Font.ttf").string();
    ScriptRun run = Subset(out, {good, bad});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(bad + ": error: the character '漢' (U+6F22) is not in the font"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("U+2603"), std::string::npos) << "DejaVu has the snowman: " << run.output;
    // Only the file with the missing character may be named, not the good one passed beside it.
    EXPECT_EQ(run.output.find(good), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out)) << "no font is left for the build to take as done";
}

TEST_F(FontSubset, ATextThatIsNotJsonFailsNamingTheFile) {
    std::string broken = Write("pt.json", R"({"a": "unterminated)");
    ScriptRun run = Subset((dir_ / "Font.ttf").string(), {broken});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(broken + ": cannot read the text for the font"), std::string::npos)
        << run.output;
}

// The build's asset folder holds the cut-down font, not a copy of the system's.
TEST(ShippedFont, IsTheCutDownFont) {
    Font font(Tests::AssetsDir() + "/fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font.ok()) << "build the brevmoor_assets target";
    EXPECT_TRUE(font.Has(U'Ж'));
    EXPECT_TRUE(font.Has(U'ã'));
    // A fixed limit of 153600 bytes, so this test needs no source font to compare with.
    EXPECT_LT(font.size(), 150u * 1024u);
}

}  // namespace
