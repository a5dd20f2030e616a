// Every text of the title screen, its settings, the consent dialog, the loading screen and the
// pause panel fits its label at the phones' and desktops' shapes, in every language, and stays
// inside the screen's safe area: laid out by the real UI with the font the game draws with.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextMeasure.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/ConsentPopup.h"
#include "game/UI/PausePanel.h"
#include "game/UI/SettingsPanel.h"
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
};

std::string PathOf(const Engine::SceneObject& o) {
    std::string path = o.name();
    for (auto* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

struct TextFitTest : MenuTest::Fixture {
    int labelsChecked = 0;

    /// The screen area a rect of this object's canvas must stay in, in pixels.
    static Engine::ScreenRect AreaFor(const Engine::SceneObject& o) {
        auto* canvas = Engine::Canvas::FindFor(o);
        if (canvas && canvas->rootCanvas().ignoreSafeArea)
            return {0.f, 0.f, float(Engine::Screen::width()), float(Engine::Screen::height())};
        return Engine::Screen::safeArea();
    }
    void ExpectOnScreen(Engine::UiRect& rect, const std::string& where) {
        const Engine::ScreenRect area = AreaFor(rect.object());
        for (const auto& corner : rect.GetWorldCorners()) {
            const Engine::Vec3 p = Engine::WorldToScreenPoint(nullptr, corner);
            EXPECT_TRUE(p.x >= area.x - 1 && p.x <= area.x + area.width + 1 && p.y >= area.y - 1 &&
                        p.y <= area.y + area.height + 1)
                << where << ": " << PathOf(rect.object()) << " reaches (" << p.x << ", " << p.y << ")";
        }
    }
    static bool Visible(const Engine::SceneObject& o) { return Engine::FadeGroup::EffectiveAlpha(o) > 0.f; }

    /// Only what lies under this object, when set (the Game scene's own HUD is the story's).
    const Engine::SceneObject* under = nullptr;
    bool Checked(const Engine::SceneObject& o) const {
        return Visible(o) && (!under || &o == under || o.transform().IsChildOf(under->transform()));
    }

    void ExpectEverythingFits(const std::string& where) {
        world.Step(kFrame);
        for (auto* label : world.FindAll<Engine::TextLabel>(Engine::Include::ActiveOnly)) {
            if (!label->isActiveAndEnabled() || label->GetText().empty() || !Checked(label->object()))
                continue;
            auto* rect = label->rect();
            ASSERT_NE(rect, nullptr) << PathOf(label->object());
            const Engine::Vec2 size = rect->rect().size;
            float height = 0.f, width = 0.f;
            for (const auto& line : label->Lines()) {
                height += line.height;
                width = std::max(width, line.width);
            }
            const std::string text =
                where + ": " + PathOf(label->object()) + " '" + label->GetText().substr(0, 40) + "'";
            EXPECT_LE(width, size.x + 0.5f) << text;
            EXPECT_LE(height, size.y + 0.5f) << text << " takes " << label->Lines().size() << " lines";
            ExpectOnScreen(*rect, where);
            ++labelsChecked;
        }
        // A dropdown draws its caption and options at half its row's height from 0.3 rows in.
        for (auto* dropdown : world.FindAll<Engine::Dropdown>(Engine::Include::ActiveOnly)) {
            if (!dropdown->isActiveAndEnabled() || !Checked(dropdown->object())) continue;
            auto* rect = dropdown->object().GetComponent<Engine::UiRect>();
            const Engine::Vec2 size = rect->rect().size;
            for (const auto& option : dropdown->options)
                EXPECT_LE(Engine::TextMeasure::Width(option, {size.y * 0.5f}) + size.y * 0.6f, size.x)
                    << where << ": " << PathOf(dropdown->object()) << " '" << option << "'";
            ExpectOnScreen(*rect, where);
        }
        for (auto* button : world.FindAll<Engine::Button>(Engine::Include::ActiveOnly))
            if (button->isActiveAndEnabled() && Checked(button->object()))
                ExpectOnScreen(*button->object().GetComponent<Engine::UiRect>(), where);
    }
    /// Every shape in every language, in the state the screen is in now.
    void ExpectFitsEverywhere(const std::string& state) {
        for (const char* code : {"en", "ru", "pt"}) {
            LocalizationManager::Instance()->SetLanguage(code);
            for (const Shape& shape : kShapes) {
                Engine::Screen::SetSize(shape.width, shape.height);
                Engine::Screen::SetSafeAreaInsets(shape.insets);
                ExpectEverythingFits(state + ", " + code + ", " + shape.name);
            }
        }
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
    world.FindByIdOrPath("pauseSettings")->GetComponent<Brevmoor::UI::SettingsPanel>()->Open();
    ExpectFitsEverywhere("paused, settings");
    EXPECT_GT(labelsChecked, 600);  // every state was laid out
}

}  // namespace
