// Every text of the title screen, its settings, the consent dialog, the loading screen and the
// pause panel fits its label at the phones' and desktops' shapes, in every language, and stays
// inside the screen's safe area: laid out by the real UI with the font the game draws with. What
// covers the screen in the story (fades, the montage, the final dim, an interstitial) covers the
// notch too.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ads/SandboxOverlay.h"
#include "engine/core/SceneObject.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextMeasure.h"
#include "game/Localization/LocalizationData.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Meta/Ads/AdsRunner.h"
#include "game/UI/ActionButton.h"
#include "game/UI/ConsentPopup.h"
#include "game/UI/InteractPromptUI.h"
#include "game/UI/PausePanel.h"
#include "game/UI/SettingsPanel.h"
#include "game/UI/TaskSystem.h"
#include "tests/game/UI/MenuFixture.h"

using Brevmoor::Localization::LocalizationManager;
using MenuTest::kFrame;

namespace {

struct Shape {
    const char* name;
    int width, height;
    Engine::SafeAreaInsets insets;
};
const Shape kShapes[] = {
    {"16:9 1280x720", 1280, 720, {}},
    {"19.5:9 2340x1080", 2340, 1080, {}},
    {"4:3 1024x768", 1024, 768, {}},
    // A notch on the left of a phone held in landscape, and its home bar at the bottom.
    {"19.5:9 with a notch", 2340, 1080, {132, 0, 0, 63}},
    {"19.5:9 844x390", 844, 390, {}},
};
const Shape& kNotch = kShapes[3];

// Builds the names from the root down, such as "Canvas/Panel/Label", by putting each parent in
// front, so a failure tells apart objects that share a name.
std::string PathOf(const Engine::SceneObject& o) {
    std::string path = o.name();
    for (auto* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

// Measures whatever the loaded scene shows at the current screen size. The counter guards against
// a test that passes because it found no labels.
struct TextFitTest : MenuTest::Fixture {
    int labelsChecked = 0;

    /// The screen area a rect of this object's canvas must stay in, in pixels.
    static Engine::ScreenRect AreaFor(const Engine::SceneObject& o) {
        // The flag is read from the root canvas, so a nested canvas follows its root. An object
        // without a canvas is held to the safe area.
        auto* canvas = Engine::Canvas::FindFor(o);
        if (canvas && canvas->rootCanvas().ignoreSafeArea)
            return {0.f, 0.f, float(Engine::Screen::width()), float(Engine::Screen::height())};
        return Engine::Screen::safeArea();
    }
    void ExpectOnScreen(Engine::UiRect& rect, const std::string& where) {
        const Engine::ScreenRect area = AreaFor(rect.object());
        // One pixel of slack absorbs rounding: with the notch, a left edge at 131 still passes and
        // one at 130 does not.
        for (const auto& corner : rect.GetWorldCorners()) {
            const Engine::Vec3 p = Engine::WorldToScreenPoint(nullptr, corner);
            EXPECT_TRUE(p.x >= area.x - 1 && p.x <= area.x + area.width + 1 && p.y >= area.y - 1 &&
                        p.y <= area.y + area.height + 1)
                << where << ": " << PathOf(rect.object()) << " reaches (" << p.x << ", " << p.y << ")";
        }
    }
    // An object can be active and still be faded out completely; its text is not on the screen and
    // is not measured.
    static bool Visible(const Engine::SceneObject& o) { return Engine::FadeGroup::EffectiveAlpha(o) > 0.f; }

    /// Only what lies under this object, when set (the Game scene's own HUD is the story's).
    const Engine::SceneObject* under = nullptr;
    // With no parent set, everything visible counts. Otherwise the object must be that parent or
    // lie below it.
    bool Checked(const Engine::SceneObject& o) const {
        return Visible(o) && (!under || &o == under || o.transform().IsChildOf(under->transform()));
    }

    // Adds up the line heights and takes the widest line, both against the label's own rect. Text
    // broken into too many lines shows up as height, a line that could not be broken as width.
    void ExpectLabelFits(Engine::TextLabel& label, const std::string& where) {
        auto* rect = label.rect();
        // The ASSERT leaves only this helper: the caller goes on to the next label, and this one
        // is not counted.
        ASSERT_NE(rect, nullptr) << PathOf(label.object());
        const Engine::Vec2 size = rect->rect().size;
        float height = 0.f, width = 0.f;
        for (const auto& line : label.Lines()) {
            height += line.height;
            width = std::max(width, line.width);
        }
        const std::string text =
            where + ": " + PathOf(label.object()) + " '" + label.GetText().substr(0, 40) + "'";
        EXPECT_LE(width, size.x + 0.5f) << text;
        EXPECT_LE(height, size.y + 0.5f) << text << " takes " << label.Lines().size() << " lines";
        ExpectOnScreen(*rect, where);
        ++labelsChecked;
    }

    void ExpectEverythingFits(const std::string& where) {
        // A new size, language or text has to go through a frame before the layout can be
        // measured.
        world.Step(kFrame);
        for (auto* label : world.FindAll<Engine::TextLabel>(Engine::Include::ActiveOnly)) {
            if (!label->isActiveAndEnabled() || label->GetText().empty() || !Checked(label->object()))
                continue;
            ExpectLabelFits(*label, where);
        }
        // A dropdown draws its caption and options at half its row's height from 0.3 rows in.
        for (auto* dropdown : world.FindAll<Engine::Dropdown>(Engine::Include::ActiveOnly)) {
            if (!dropdown->isActiveAndEnabled() || !Checked(dropdown->object())) continue;
            auto* rect = dropdown->object().GetComponent<Engine::UiRect>();
            const Engine::Vec2 size = rect->rect().size;
            // The text is measured at half the row height, with 0.3 row heights kept free on both
            // sides. A row 60 high has text of size 30 and needs its width plus 36.
            for (const auto& option : dropdown->options)
                EXPECT_LE(Engine::TextMeasure::Width(option, {size.y * 0.5f}) + size.y * 0.6f, size.x)
                    << where << ": " << PathOf(dropdown->object()) << " '" << option << "'";
            ExpectOnScreen(*rect, where);
        }
        // Only the button's area is checked here; a caption that is a TextLabel has been through
        // the first loop.
        for (auto* button : world.FindAll<Engine::Button>(Engine::Include::ActiveOnly))
            if (button->isActiveAndEnabled() && Checked(button->object()))
                ExpectOnScreen(*button->object().GetComponent<Engine::UiRect>(), where);
    }
    /// Every shape in every language, in the state the screen is in now.
    void ExpectFitsEverywhere(const std::string& state) {
        // Three languages by four shapes make twelve passes for each state. The language is not
        // put back, so "pt" stays set for what follows.
        for (const char* code : {"en", "ru", "pt"}) {
            LocalizationManager::Instance()->SetLanguage(code);
            for (const Shape& shape : kShapes) {
                Engine::Screen::SetSize(shape.width, shape.height);
                Engine::Screen::SetSafeAreaInsets(shape.insets);
                ExpectEverythingFits(state + ", " + code + ", " + shape.name);
            }
        }
        // Screen size and insets are global, so they are reset before the next state is set up.
        Engine::Screen::SetSafeAreaInsets({});
        Engine::Screen::SetSize(1920, 1080);
    }
};

TEST_F(TextFitTest, MenuConsentLoadingAndPauseTextsFitEveryShapeAndLanguage) {
    ASSERT_TRUE(BootToMenu());
    ASSERT_TRUE(Engine::TextMeasure::available()) << "measured with the game's font, not estimated";
    ASSERT_TRUE(StepUntil([] { return !LocalizationManager::Instance()->IsLoading(); }));
    ExpectFitsEverywhere("title screen");

    world.FindFirst<Brevmoor::UI::SettingsPanel>()->Open();
    ExpectFitsEverywhere("settings");
    world.FindFirst<Brevmoor::UI::SettingsPanel>()->Close();

    // The dropdown's list, open at the top right of the title screen.
    world.FindByIdOrPath("languageDropdown")->GetComponent<Engine::Dropdown>()->Show();
    for (const Shape& shape : kShapes) {
        Engine::Screen::SetSize(shape.width, shape.height);
        Engine::Screen::SetSafeAreaInsets(shape.insets);
        world.Step(kFrame);
        auto* dropdown = world.FindByIdOrPath("languageDropdown")->GetComponent<Engine::Dropdown>();
        Engine::Vec3 corners[4];
        ASSERT_TRUE(dropdown->GetOptionWorldCorners(dropdown->optionCount() - 1, corners));
        EXPECT_GE(corners[0].y, Engine::Screen::safeArea().y) << shape.name;
    }
    world.FindByIdOrPath("languageDropdown")->GetComponent<Engine::Dropdown>()->Hide();

    world.FindFirst<Meta::Ads::ConsentPopup>()->ShowAndWaitAsync().Forget();
    ExpectFitsEverywhere("consent");
    world.FindByIdOrPath("consentPrivacy")->GetComponent<Engine::Button>()->Click();
    ASSERT_TRUE(world.FindFirst<Meta::Ads::ConsentPopup>()->IsPolicyShown());
    ExpectFitsEverywhere("consent, privacy policy");
    world.FindByIdOrPath("consentDecline")->GetComponent<Engine::Button>()->Click();

    world.FindByIdOrPath("loadingPanel")->SetActive(true);
    world.FindByIdOrPath("loadingPanel")->GetComponent<Engine::FadeGroup>()->SetAlpha(1.f);
    world.FindByIdOrPath("loadingDots")->GetComponent<Engine::TextLabel>()->SetText("...");
    ExpectFitsEverywhere("loading");

    ASSERT_TRUE(scenes.LoadNow("Game"));
    world.Step(kFrame);
    world.FindFirst<Brevmoor::UI::PausePanel>()->Pause();
    under = world.FindByIdOrPath("pause");
    ExpectFitsEverywhere("paused");
    world.FindByIdOrPath("pause/settings/dialog")->GetComponent<Brevmoor::UI::SettingsPanel>()->Open();
    ExpectFitsEverywhere("paused, settings");
    EXPECT_GT(labelsChecked, 600);  // every state was laid out
}

TEST_F(TextFitTest, TheStorysLinesFitTheirLabelsAtEveryShapeInEveryLanguage) {
    ASSERT_TRUE(BootToMenu());
    ASSERT_TRUE(StepUntil([] { return !LocalizationManager::Instance()->IsLoading(); }));
    ASSERT_TRUE(scenes.LoadNow("Game"));
    world.Step(kFrame);
    struct Lines {
        const char* label;
        std::vector<std::string> keys;
    };
    std::vector<Lines> table = {{"introLine1", {"intro.line1", "intro.line2", "intro.line3"}},
                                {"hud/monologueText", {}},
                                {"persistent/taskLabel", {}},
                                {"hud/actionKeyHintLabel", {"ui.actionHint"}},
                                {"finalLine1", {"final.line1", "final.line2", "final.line3", "final.line4"}}};
    for (int n = 1; n <= 6; ++n) {
        table[1].keys.push_back("checkpoints.checkpoint" + std::to_string(n) + ".monologue");
        table[2].keys.push_back("checkpoints.checkpoint" + std::to_string(n) + ".task");
    }
    for (const char* id : {"intro", "ending"})
        world.FindByIdOrPath(id)->SetActive(true);
    for (const char* code : {"en", "ru", "pt"}) {
        LocalizationManager::Instance()->SetLanguage(code);
        for (const Shape& shape : kShapes) {
            Engine::Screen::SetSize(shape.width, shape.height);
            Engine::Screen::SetSafeAreaInsets(shape.insets);
            for (const Lines& lines : table) {
                auto* label = world.FindByIdOrPath(lines.label)->GetComponent<Engine::TextLabel>();
                ASSERT_NE(label, nullptr) << lines.label;
                for (const std::string& key : lines.keys) {
                    const std::string text = LocalizationManager::Instance()->GetText(key);
                    ASSERT_NE(text, key) << code << ": " << key;
                    label->SetText(text);
                    world.Step(kFrame);
                    ExpectLabelFits(*label, std::string(code) + ", " + shape.name + ", " + key);
                }
            }
        }
    }
    Engine::Screen::SetSafeAreaInsets({});
    Engine::Screen::SetSize(1920, 1080);
}

TEST_F(TextFitTest, TheStorysCoversAndAnInterstitialSpanTheNotchWhileWhatIsReadKeepsClear) {
    ASSERT_TRUE(BootToMenu());
    ASSERT_TRUE(StepUntil([] { return !LocalizationManager::Instance()->IsLoading(); }));
    ASSERT_TRUE(scenes.LoadNow("Game"));
    world.Step(kFrame);
    const Shape& notch = kNotch;
    Engine::Screen::SetSize(notch.width, notch.height);
    Engine::Screen::SetSafeAreaInsets(notch.insets);

    Engine::Ads::SandboxOverlay ad([] {});
    ad.Open(world);
    ad.SetCloseButtonVisible(true);
    for (const char* id : {"cameraUI", "finalScreen"})
        world.FindByIdOrPath(id)->SetActive(true);
    world.Step(kFrame);

    // (cover, the object whose rect must span the whole screen)
    const std::pair<Engine::SceneObject*, const char*> covers[] = {
        {world.FindByIdOrPath("blackScreen"), "Black"},
        {world.FindByIdOrPath("introBlack"), "Black"},
        {world.FindByIdOrPath("cameraUI"), "Camera Feed"},
        {world.FindByIdOrPath("finalScreen"), "Final Dim"},
        {ad.root(), "Backdrop"}};
    for (const auto& [cover, part] : covers) {
        ASSERT_NE(cover, nullptr) << part;
        Engine::Transform* t = cover->transform().Find(part);
        ASSERT_NE(t, nullptr) << cover->name() << "/" << part;
        Engine::SceneObject* o = &t->object();
        const auto corners = o->GetComponent<Engine::UiRect>()->GetWorldCorners();
        const Engine::Vec3 low = Engine::WorldToScreenPoint(nullptr, corners[0]);
        const Engine::Vec3 high = Engine::WorldToScreenPoint(nullptr, corners[2]);
        EXPECT_NEAR(low.x, 0.f, 1.f) << PathOf(*o);
        EXPECT_NEAR(low.y, 0.f, 1.f) << PathOf(*o);
        EXPECT_NEAR(high.x, notch.width, 1.f) << PathOf(*o);
        EXPECT_NEAR(high.y, notch.height, 1.f) << PathOf(*o);
    }

    // The intro's lines, the story's text and the ad's close button keep to the safe area.
    Engine::Transform* close = ad.root()->transform().Find("CloseButton");
    ASSERT_NE(close, nullptr);
    ExpectOnScreen(*close->object().GetComponent<Engine::UiRect>(), "the interstitial's close button");
    for (const char* id : {"introLine1", "hud/monologueText", "finalLine1", "countdownText"}) {
        Engine::SceneObject* o = world.FindByIdOrPath(id);
        ASSERT_NE(o, nullptr) << id;
        EXPECT_FALSE(Engine::Canvas::FindFor(*o)->rootCanvas().ignoreSafeArea) << id;
        ExpectOnScreen(*o->GetComponent<Engine::UiRect>(), id);
    }
    ad.Close();
    Engine::Screen::SetSafeAreaInsets({});
    Engine::Screen::SetSize(1920, 1080);
}

// What a part of the play screen draws, in screen pixels: its own rect (the band, the panel, the
// button) and, for a text, the block its lines take, which a long line may widen past the rect.
struct ScreenBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void Add(const ScreenBox& b) {
        Add(b.x0, b.y0);
        Add(b.x1, b.y1);
    }
    bool Overlaps(const ScreenBox& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
    std::string ToString() const {
        return "(" + std::to_string(int(x0)) + ", " + std::to_string(int(y0)) + ")-(" +
               std::to_string(int(x1)) + ", " + std::to_string(int(y1)) + ")";
    }
};

ScreenBox RectBox(Engine::UiRect& rect) {
    ScreenBox box;
    for (const auto& corner : rect.GetWorldCorners()) {
        const Engine::Vec3 p = Engine::WorldToScreenPoint(nullptr, corner);
        box.Add(p.x, p.y);
    }
    return box;
}

/// The block a label's lines take, placed in its rect as the label places them.
ScreenBox TextBox(Engine::TextLabel& label) {
    Engine::UiRect& rect = *label.rect();
    const Engine::UiRectArea area = rect.rect();
    const auto corners = rect.GetWorldCorners();
    const Engine::Vec3 low = Engine::WorldToScreenPoint(nullptr, corners[0]);
    const Engine::Vec3 high = Engine::WorldToScreenPoint(nullptr, corners[2]);
    auto toScreen = [&](float x, float y) {
        return Engine::Vec2{low.x + (x - area.min.x) / area.size.x * (high.x - low.x),
                            low.y + (y - area.min.y) / area.size.y * (high.y - low.y)};
    };
    ScreenBox box;
    float total = 0.f;
    for (const auto& line : label.Lines())
        total += line.height;
    const int row = static_cast<int>(label.alignment) / 3;
    const float top = row == 0   ? area.max().y
                      : row == 1 ? area.min.y + (area.size.y + total) * 0.5f
                                 : area.min.y + total;
    for (const auto& line : label.Lines()) {
        const Engine::Vec2 a = toScreen(line.origin.x, top),
                           b = toScreen(line.origin.x + line.width, top - total);
        box.Add(a.x, a.y);
        box.Add(b.x, b.y);
    }
    return box;
}

// The play screen's parts (the action button, the prompt, the monologue, the task line, the ad
// countdown and the pause button) never cover one another at any shape in any language: each is
// laid out with every text it shows in the story, and what it draws must keep clear of the rest.
TEST_F(TextFitTest, ThePlayScreensPartsNeverOverlapAtAnyShapeOrLanguage) {
    ASSERT_TRUE(BootToMenu());
    ASSERT_TRUE(StepUntil([] { return !LocalizationManager::Instance()->IsLoading(); }));
    ASSERT_TRUE(scenes.LoadNow("Game"));
    // The countdown from the start, and long enough for every language to be laid out under it.
    auto* runner = world.FindFirst<Infrastructure::AdsRunner>();
    ASSERT_NE(runner, nullptr);
    runner->_waitIntervalBeforeFirst = false;
    runner->_countdownSec = 900;
    world.Step(kFrame);
    // Shown as in play, their texts set here: the components that follow the player stand still.
    world.FindFirst<ActionButton>()->SetEnabled(false);
    world.FindFirst<Brevmoor::UI::InteractPromptUI>()->SetEnabled(false);
    for (const char* id : {"hud/actionButton", "hud/prompt", "hud/monologue"})
        world.FindByIdOrPath(id)->GetComponent<Engine::FadeGroup>()->SetAlpha(1.f);
    Brevmoor::UI::TaskSystem::Instance()->SetTask("");

    std::vector<std::string> monologues, tasks, prompts;
    // Every checkpoint of the English file: the story's chain and any a scene adds.
    auto en = Engine::AssetFolder::ReadText("Localization/en.json", Engine::FileLimits::kLanguageFile);
    ASSERT_TRUE(en);
    auto parsed = Brevmoor::Localization::ParseLocalizationData(*en);
    ASSERT_TRUE(parsed.data) << parsed.error;
    for (const auto& [key, text] : parsed.data->ToDictionary()) {
        if (!key.starts_with("checkpoints.")) continue;
        (key.ends_with(".monologue") ? monologues : tasks).push_back(key);
    }
    EXPECT_GE(monologues.size(), Brevmoor::Localization::LocalizationData::Checkpoints::kNames.size());
    for (const char* name : Brevmoor::Localization::LocalizationData::Prompts::kNames)
        prompts.push_back(std::string("prompts.") + name);
    struct Part {
        const char* name;
        const char* rect;   // the object whose rect it draws
        const char* label;  // the label that shows its texts, or none
        const std::vector<std::string>* keys;
    };
    const Part parts[] = {
        {"action button", "hud/actionButton", nullptr, nullptr},
        {"prompt", "hud/prompt", "hud/promptLabel", &prompts},
        {"monologue", "hud/monologue", "hud/monologueText", &monologues},
        {"task line", "persistent/taskBand", "persistent/taskLabel", &tasks},
        {"ad countdown", "countdownPanel", "countdownText", nullptr},
        {"pause button", "pause/button", nullptr, nullptr},
    };
    auto* lm = LocalizationManager::Instance();
    int checked = 0;
    for (const char* code : {"en", "ru", "pt"}) {
        lm->SetLanguage(code);
        world.StepFrames(70);  // the countdown's next tick speaks the language
        for (const Shape& shape : kShapes) {
            Engine::Screen::SetSize(shape.width, shape.height);
            Engine::Screen::SetSafeAreaInsets(shape.insets);
            const std::string where = std::string(code) + ", " + shape.name;
            std::vector<ScreenBox> boxes;
            for (const Part& part : parts) {
                Engine::SceneObject* o = world.FindByIdOrPath(part.rect);
                ASSERT_NE(o, nullptr) << part.rect;
                ASSERT_GT(Engine::FadeGroup::EffectiveAlpha(*o), 0.f) << part.name << " is not shown";
                world.Step(kFrame);
                ScreenBox box = RectBox(*o->GetComponent<Engine::UiRect>());
                if (part.label) {
                    auto* label = world.FindByIdOrPath(part.label)->GetComponent<Engine::TextLabel>();
                    std::vector<std::string> texts = {label->GetText()};
                    if (part.keys) {
                        texts.clear();
                        for (const std::string& key : *part.keys)
                            texts.push_back(lm->GetText(key));
                    }
                    for (const std::string& text : texts) {
                        ASSERT_FALSE(text.empty()) << part.name;
                        label->SetText(text);
                        world.Step(kFrame);
                        box.Add(TextBox(*label));
                        ExpectLabelFits(*label, where + ", " + part.name);
                    }
                }
                boxes.push_back(box);
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j, ++checked)
                    EXPECT_FALSE(boxes[i].Overlaps(boxes[j]))
                        << where << ": the " << parts[i].name << " " << boxes[i].ToString() << " covers the "
                        << parts[j].name << " " << boxes[j].ToString();
        }
    }
    EXPECT_EQ(checked, 3 * std::size(kShapes) * 15);
    Engine::Screen::SetSafeAreaInsets({});
    Engine::Screen::SetSize(1920, 1080);
}

}  // namespace
