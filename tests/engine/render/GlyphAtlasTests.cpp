/*
 * Tests the path from text to drawable glyph quads: decoding UTF-8, building an atlas from a font
 * file, and laying out lines in a box. The layout tests share one atlas of the real font and
 * compare quad positions, with y growing upwards. The font tests feed missing, oversized and cut
 * files and expect a refusal that names the path. The truncation test also changes the
 * process-wide font path and log echo, and must put both back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/FontFile.h"
#include "engine/ui/TextMeasure.h"
#include "tests/engine/render/TestAssets.h"

namespace Engine {
namespace {

std::string FontPath() {
    return TestAssets::FontPath();
}

// Built on first use at size 40 and then reused, since a function-local static is initialised once
// per process. The lambda lets the build report its error through a test expectation.
const GlyphAtlas& Atlas() {
    static std::unique_ptr<GlyphAtlas> atlas = [] {
        std::string error;
        auto a = GlyphAtlas::Build(FontPath(), 40, error);
        EXPECT_TRUE(a) << error;
        return a;
    }();
    return *atlas;
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    // A valid sequence joins the payload bits of its bytes: E2 80 A6 gives 2, 00 and 26 in hex,
    // hence U+2026. A bad byte turns into one U+FFFD and decoding resumes right after it, which is
    // why the z following a lone D0 survives.
    const Case cases[] = {
        {"abc", U"abc"},         {"Дом", U"Дом"}, {"ação", U"ação"}, {"\xE2\x80\xA6", U"\u2026"},
        {"a\xFFz", U"a\uFFFDz"},  // never valid
        {"\xD0", U"\uFFFD"},      // cut short at the end
        {"\xD0z", U"\uFFFDz"},    // continuation missing
        {"\x80", U"\uFFFD"},      // stray continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(GlyphAtlas, CoversTheGameLanguages) {
    for (char32_t c : std::u32string(U"AZaz09?!.,ÁÂÃÀÇÉÊÍÓÔÕÚáâãàçéêíóôõúАЯаяЁё«»…—"))
        EXPECT_TRUE(Atlas().Has(c)) << static_cast<uint32_t>(c);
    // The atlas holds a limited set of characters; one outside it is reported as absent, and the
    // layout test further down relies on this one being absent.
    EXPECT_FALSE(Atlas().Has(U'中'));
}

TEST(GlyphAtlas, MissingFontNamesThePath) {
    std::string error;
    EXPECT_FALSE(GlyphAtlas::Build("/nonexistent/font.ttf", 40, error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

TEST(GlyphAtlas, FontWithHugeGlyphsIsRefusedBeforeItIsRendered) {
    const std::string font = Tests::SourceDir() + "/tests/fonts/HugeGlyphs.ttf";
    std::string error;
    EXPECT_FALSE(GlyphAtlas::Build(font, 40, error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(font + ": the font is damaged: ", 0), 0u) << error;
    EXPECT_NE(error.find("pixels at size 40"), std::string::npos) << error;
}

// Cut copies of the real font: each is refused with its path, by the loader every part of the
// engine opens fonts with, by the atlas and by the measurer alike, and nothing crashes.
TEST(GlyphAtlas, TruncatedFontsAreRefusedAlikeEverywhere) {
    std::ifstream in(FontPath(), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 40000u);  // every cut below is shorter than the (cut-down) font
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("brevmoor-fonts-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    Log::SetEchoToStderr(false);  // the measurer warns about each
    // Zero gives an empty file, the small sizes end near the start of the font, and the last two
    // scale with it: a font of 200000 bytes is also cut at 50000 and 100000.
    const size_t cuts[] = {0, 12, 200, 4096, 40000, bytes.size() / 4, bytes.size() / 2};
    for (size_t cut : cuts) {
        const std::string path = dir + "/cut" + std::to_string(cut) + ".ttf";
        // The temporary stream is flushed and closed at the end of the statement, before the
        // readers below open the path.
        std::ofstream(path, std::ios::binary) << bytes.substr(0, cut);
        std::string openError, atlasError;
        TTF_Font* font = FontFile::Open(path, 40, openError);
        // A font that opened against expectation is closed at once; the check below only asks
        // whether the pointer was null.
        if (font) TTF_CloseFont(font);
        auto atlas = GlyphAtlas::Build(path, 40, atlasError);
        EXPECT_FALSE(font) << cut;
        EXPECT_FALSE(atlas) << cut;
        EXPECT_EQ(openError.rfind(path + ": ", 0), 0u) << openError;
        // Equal texts show that the atlas passes on the loader's message unchanged, without a
        // prefix of its own.
        EXPECT_EQ(atlasError, openError) << "one reader, one answer";
        TextMeasure::SetFontPath(path);
        EXPECT_FALSE(TextMeasure::available()) << cut;
    }
    // The font path is shared by the whole process, so later text measuring would fail if it still
    // pointed at a cut file.
    TextMeasure::SetFontPath(FontPath());
    EXPECT_TRUE(TextMeasure::available());
    Log::SetEchoToStderr(true);
    std::filesystem::remove_all(dir);
}

TEST(GlyphAtlas, LayoutAlignsInsideTheBox) {
    // The box starts at its lower left corner, so it spans x 100 to 500 and y 50 to 150, with its
    // horizontal centre at 300. The expected values below follow from that.
    const glm::vec2 box{100, 50}, size{400, 100};
    // Lays out one word and returns the lower and upper corner of the box round its quads; the
    // count of 4 means one quad per letter.
    auto span = [&](TextAlign a, TextVAlign v) {
        auto quads = Atlas().Layout("Casa", 20.f, box, size, a, v, false);
        EXPECT_EQ(quads.size(), 4u);
        glm::vec2 lo{1e9f}, hi{-1e9f};
        for (auto& q : quads) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
        return std::pair{lo, hi};
    };
    auto [l0, l1] = span(TextAlign::Left, TextVAlign::Top);
    auto [c0, c1] = span(TextAlign::Center, TextVAlign::Middle);
    auto [r0, r1] = span(TextAlign::Right, TextVAlign::Bottom);
    // The sideways checks allow 3 units because a glyph need not touch the edges of the space it
    // takes up.
    EXPECT_NEAR(l0.x, 100, 3);
    EXPECT_NEAR(l1.y, 150, 0.01);  // first line's cell starts at the top edge
    EXPECT_NEAR((c0.x + c1.x) / 2, 300, 3);
    EXPECT_NEAR(r1.x, 500, 3);
    EXPECT_GE(r0.y, 50 - 0.01);
    EXPECT_LT(r1.y, 50 + 2 * Atlas().LineHeight(20.f));
}

TEST(GlyphAtlas, WrapKeepsLinesInsideTheWidthAndNewlinesBreak) {
    const std::string text = "the house is dark and the wind is loud tonight";
    const float width = 150.f;
    auto quads = Atlas().Layout(text, 20.f, {0, 0}, {width, 400}, TextAlign::Left, TextVAlign::Top, true);
    float top = -1e9f, bottom = 1e9f;
    for (auto& q : quads) {
        // A line may pass the width by up to 2 units, which leaves room for a quad slightly wider
        // than its glyph's advance.
        EXPECT_LE(q.max.x, width + 2.f);
        top = std::max(top, q.max.y);
        bottom = std::min(bottom, q.min.y);
    }
    EXPECT_GT(top - bottom, 2.5f * Atlas().LineHeight(20.f));  // at least three lines

    auto unwrapped =
        Atlas().Layout(text, 20.f, {0, 0}, {width, 400}, TextAlign::Left, TextVAlign::Top, false);
    float right = 0;
    for (auto& q : unwrapped)
        right = std::max(right, q.max.x);
    EXPECT_GT(right, width);  // overflows rather than clipping

    // Quads come in text order, so the first belongs to the upper line. The two letters differ in
    // height, yet their tops must lie exactly one line height apart, so a quad's top follows the
    // line and not the letter's shape.
    auto two = Atlas().Layout("a\nb", 20.f, {0, 0}, {100, 100}, TextAlign::Left, TextVAlign::Top, false);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].min.x, two[1].min.x, 0.01);
    EXPECT_NEAR(two[0].max.y - two[1].max.y, Atlas().LineHeight(20.f), 0.01);
}

TEST(GlyphAtlas, UnknownCharactersDrawAsQuestionMarkAndSpacesDrawNothing) {
    auto unknown = Atlas().Layout("中", 20.f, {0, 0}, {100, 100}, TextAlign::Left, TextVAlign::Top, false);
    auto question = Atlas().Layout("?", 20.f, {0, 0}, {100, 100}, TextAlign::Left, TextVAlign::Top, false);
    ASSERT_EQ(unknown.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    // Equal texture coordinates show that both quads draw the same picture from the atlas.
    EXPECT_EQ(unknown[0].uvMin, question[0].uvMin);
    // Spaces alone yield no quads, even with wrapping on, so callers must accept an empty result
    // for text that is not empty.
    EXPECT_TRUE(
        Atlas().Layout("   ", 20.f, {0, 0}, {100, 100}, TextAlign::Left, TextVAlign::Top, true).empty());
    EXPECT_TRUE(Atlas().Layout("", 20.f, {0, 0}, {100, 100}, TextAlign::Left, TextVAlign::Top, true).empty());
}

}  // namespace
}  // namespace Engine
