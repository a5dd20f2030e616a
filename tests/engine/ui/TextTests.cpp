#include <unistd.h>
#include "UiFixture.h"

#include <filesystem>

#include "engine/core/Reflect.h"
#include "engine/files/AssetFolder.h"
#include "engine/ui/FontFile.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextMeasure.h"

namespace UiTest {

// Gives the canvas's camera field a registered type to point at; the tests need only its identity,
// so it describes no fields.
class CameraStandIn : public Component {
public:
    static void Describe(ClassBuilder<CameraStandIn>&) {}
};

}  // namespace UiTest

namespace UiTest {
namespace {

TEST(TextMeasureTest, MeasuresWithTheFontAcrossScripts) {
    ASSERT_TRUE(TextMeasure::available()) << TextMeasure::fontPath();
    TextStyle s;
    s.size = 40;
    EXPECT_GT(TextMeasure::Width("WWWW", s), TextMeasure::Width("iiii", s));
    EXPECT_GT(TextMeasure::Width("Русский", s), 0.f);
    EXPECT_GT(TextMeasure::Width("Português", s), TextMeasure::Width("Portugues", s) * 0.9f);
    TextStyle big = s;
    big.size = 80;
    EXPECT_NEAR(TextMeasure::Width("Brevmoor", big), 2.f * TextMeasure::Width("Brevmoor", s), 2.f);
    EXPECT_GT(TextMeasure::LineHeight(s), s.size);
}

TEST(TextMeasureTest, AMissingFontFallsBackToEstimates) {
    TextMeasure::SetFontPath("/nonexistent/font.ttf");
    TextStyle s;
    s.size = 20;
    EXPECT_FALSE(TextMeasure::available());
    // The estimate is 0.55 of the size per code point: 4 x 20 x 0.55 = 44. The Cyrillic word below
    // has 3 code points in 6 bytes, so it must give 33, not 66.
    EXPECT_FLOAT_EQ(TextMeasure::Width("abcd", s), 4 * 20 * 0.55f);
    EXPECT_FLOAT_EQ(TextMeasure::Width("дом", s), 3 * 20 * 0.55f);  // code points, not bytes
    // The path is static state; left on the missing file, later tests in this process would
    // measure with estimates.
    TextMeasure::SetFontPath("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(TextMeasure::available());
}

// The measurer takes the font of the asset folder in use, as the renderer does (--assets).
TEST(TextMeasureTest, MeasuresWithTheAssetFoldersFont) {
    namespace fs = std::filesystem;
    fs::path assets = fs::temp_directory_path() / ("brevmoor-font-assets-" + std::to_string(getpid()));
    fs::create_directories(assets / "fonts");
    // A monospaced face under the UI font's name shows which file is measured.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", assets / "fonts" / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    std::string previous = AssetFolder::Root();
    AssetFolder::SetRoot(assets.string());
    TextMeasure::SetFontPath("");
    EXPECT_EQ(TextMeasure::fontPath(), (assets / "fonts" / "DejaVuSans.ttf").string());
    EXPECT_EQ(TextMeasure::fontPath(), FontFile::DefaultPath());
    TextStyle s;
    s.size = 40;
    // In a monospaced face i and W advance equally, so near-equal widths show that the copied file
    // was read; the proportional face makes the i's much narrower.
    EXPECT_NEAR(TextMeasure::Width("iiii", s), TextMeasure::Width("WWWW", s), 2.f);
    AssetFolder::SetRoot(previous);
    // The root goes back first, then Shutdown drops the loaded face, so the next measurement opens
    // the font of the restored root and the widths differ again.
    TextMeasure::Shutdown();
    EXPECT_LT(TextMeasure::Width("iiii", s), TextMeasure::Width("WWWW", s));
    fs::remove_all(assets);
}

TEST(RichTextTest, TagsBecomeStyledRuns) {
    struct Case {
        const char* text;
        std::vector<std::string> runs;
    };
    // Malformed or unmatched tags stay in the text as ordinary characters, and an empty text still
    // gives one run rather than none.
    const Case cases[] = {
        {"<b>Hi</b> there", {"Hi", " there"}},
        {"a<i>b<b>c</b></i>d", {"a", "b", "c", "d"}},
        {"<color=red>x</color>", {"<color=red>x</color>"}},  // malformed: shown as written
        {"</b>x<q>", {"</b>x<q>"}},
        {"1 < 2", {"1 < 2"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (auto& r : ParseRichText(c.text, TextStyle{}, Color{1.f}))
            got.push_back(r.text);
        EXPECT_EQ(got, c.runs) << c.text;
    }
    // The runs are a, b, c, d and e, indexed 0 to 4 below. A nested tag adds to the style around
    // it, so c is both italic and bold.
    auto runs = ParseRichText("a<i>b<b>c</b></i><color=#ff000080><size=20>d</size>e</color>", TextStyle{},
                              Color{1.f});
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_TRUE(runs[1].style.italic && !runs[1].style.bold);
    EXPECT_TRUE(runs[2].style.italic && runs[2].style.bold);
    EXPECT_EQ(runs[3].color, Color(1.f, 0.f, 0.f, 128.f / 255.f));
    EXPECT_EQ(runs[3].style.size, 20.f);
    // 36 comes from the TextStyle passed in, to which the text returns once the size tag closes.
    EXPECT_EQ(runs[4].style.size, 36.f);  // size closed, colour still open
    EXPECT_EQ(runs[4].color.g, 0.f);
}

using TextLabelTest = UiFixture;

TEST_F(TextLabelTest, WrapsAtTheRectWidthAndAligns) {
    UiRect* r = MakeRect("label", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 200});
    auto* label = r->object().AddComponent<TextLabel>();
    label->SetFontSize(30);
    label->SetText("one two three four");
    TextStyle s;
    s.size = 30;
    // Takes the wider of the two expected lines, so both fit whatever the font's metrics. The
    // assertion below makes sure a third word would not fit, or the break would fall elsewhere.
    float twoWords = std::max(TextMeasure::Width("one two", s), TextMeasure::Width("three four", s));
    ASSERT_GT(TextMeasure::Width("one two three", s), twoWords + 1.f);
    r->SetSizeDelta({twoWords + 1.f, 200});
    auto lines = label->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].text, "one two");  // no trailing space
    EXPECT_EQ(lines[1].runs[0].text, "three four");
    for (auto& l : lines)
        EXPECT_LE(l.width, twoWords + 1.f);
    // Canvas y grows upward, so the first line has the larger y.
    EXPECT_GT(lines[0].origin.y, lines[1].origin.y);

    label->SetAlignment(TextAlignment::UpperRight);
    EXPECT_NEAR(label->Lines()[0].origin.x + label->Lines()[0].width, r->rect().max().x, 1e-3f);
    label->SetWrap(false);
    EXPECT_EQ(label->Lines().size(), 1u);
    label->SetText("first\nsecond");
    EXPECT_EQ(label->Lines().size(), 2u);
}

// Each line holds its own piece of the text, so a long label costs memory in proportion to it.
TEST_F(TextLabelTest, LineBreakingMemoryIsLinearInTheText) {
    std::string words;
    // Spaces give many break points here; the unbroken text below has none and forces splits
    // inside a word. Cyrillic letters take two bytes each, so byte and character counts differ.
    while (words.size() < 200 * 1024)
        words += "слово word ";
    std::string unbroken(64 * 1024, 'w');
    for (const std::string* text : {&words, &unbroken}) {
        for (bool rich : {false, true}) {
            UiRect* r = MakeRect(rich ? "rich" : "plain", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {300, 100});
            TextLabel* label =
                rich ? r->object().AddComponent<RichTextLabel>() : r->object().AddComponent<TextLabel>();
            label->SetFontSize(30);
            label->SetText(*text);
            size_t held = 0, lines = 0;
            for (auto& line : label->Lines()) {
                ++lines;
                for (auto& run : line.runs)
                    held += run.text.capacity();
            }
            EXPECT_GT(lines, 100u);
            // Capacity is counted, not size, so unused reserve shows too. With over 100 lines, a
            // whole copy of the text per line would hold more than 100 times its size, far above
            // the factor of 4.
            EXPECT_LT(held, 4 * text->size()) << lines << " lines";
        }
    }
}

TEST_F(TextLabelTest, AWordWiderThanTheRectIsSplit) {
    UiRect* r = MakeRect("label", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {60, 200});
    auto* label = r->object().AddComponent<TextLabel>();
    label->SetText("Достопримечательность");
    auto lines = label->Lines();
    ASSERT_GT(lines.size(), 1u);
    // Joining the pieces in order shows that no letter was lost, repeated or replaced at a split.
    std::string joined;
    for (auto& l : lines) {
        EXPECT_LE(l.width, 60.f + 1e-3f);
        for (auto& run : l.runs)
            joined += run.text;
    }
    EXPECT_EQ(joined, "Достопримечательность");  // split between characters, never inside one
}

TEST_F(TextLabelTest, RichLabelIsATextLabelWithTagsStripped) {
    UiRect* r = MakeRect("label", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* rich = r->object().AddComponent<RichTextLabel>();
    rich->SetText("<b>Задание:</b> найти ключ");
    EXPECT_EQ(rich->PlainText(), "Задание: найти ключ");
    EXPECT_EQ(r->object().GetComponent<TextLabel>(), rich);
    auto lines = rich->Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_TRUE(lines[0].runs[0].style.bold);
    // A run's x counts from the start of its line, so the second run begins where the first one's
    // width ends.
    EXPECT_NEAR(lines[0].runs[1].x, lines[0].runs[0].width, 1e-3f);
}

TEST(UiFieldsTest, SceneFieldsReadByNameAndBadValuesNameTheirPath) {
    const ClassInfo* info = Registry::Find("Canvas");
    ASSERT_NE(info, nullptr);
    World world;
    auto* canvas = world.CreateObject("c").AddComponent<Canvas>();
    ReadContext ctx;
    info->FindField("renderMode")->read(*canvas, Json("world"), ctx, "objects[0].components[0].renderMode");
    info->FindField("referenceResolution")->read(*canvas, Json::parse("[1280, 720]"), ctx, "rr");
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(canvas->renderMode, CanvasRenderMode::World);
    EXPECT_EQ(canvas->referenceResolution, Vec2(1280, 720));
    // A name the enum does not know adds one error under the path passed in instead of throwing.
    info->FindField("renderMode")
        ->read(*canvas, Json("sideways"), ctx, "objects[0].components[0].renderMode");
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_EQ(ctx.errors[0].path, "objects[0].components[0].renderMode");
    for (const char* type :
         {"UiRect", "FadeGroup", "Image", "RawImage", "TextLabel", "RichTextLabel", "Button", "Dropdown"})
        EXPECT_NE(Registry::Find(type), nullptr) << type;
    EXPECT_NE(Registry::Find("RichTextLabel")->FindField("text"), nullptr);

    // The camera reference resolves once the file's objects exist; a missing object is an error.
    auto* target = world.CreateObject("cam").AddComponent<CameraStandIn>();
    // A fresh context keeps the error from above out of the count below.
    ReadContext refs;
    refs.findObject = [&](const std::string& id) { return id == "cam" ? &target->object() : nullptr; };
    info->FindField("camera")->read(*canvas, Json::parse(R"({"ref": "cam", "type": "CameraStandIn"})"), refs,
                                    "cam");
    info->FindField("camera")->read(*canvas, Json::parse(R"({"ref": "nobody"})"), refs, "objects[2].camera");
    // Runs the work the reads put off, as a loader would after creating its objects. The dangling
    // reference is read second, yet the canvas must still point at the first target afterwards.
    for (auto& fn : refs.deferred)
        fn();
    EXPECT_EQ(canvas->camera.get(), target);
    ASSERT_EQ(refs.errors.size(), 1u);
    EXPECT_EQ(refs.errors[0].path, "objects[2].camera");
    EXPECT_NE(refs.errors[0].message.find("dangling reference"), std::string::npos);
    EXPECT_NE(Registry::Find("TextLabel")->FindField("alignment"), nullptr);
}

}  // namespace
}  // namespace UiTest

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterTextTestClasses() {
    Engine::Registry::Add<UiTest::CameraStandIn>();
}
}  // namespace Tests
