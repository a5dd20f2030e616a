/*
 * Checks that a language dropdown and the localization manager follow each other. A test that
 * needs a manager creates it before the selector, because a selector without one leaves its
 * dropdown as it was. Then the test sets the dropdown and reads the manager's language, or changes
 * the manager and reads the dropdown, while the fixture counts the manager's change events.
 */
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/Localization/LanguageSelector.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/StoryTestSupport.h"

using namespace Brevmoor::Localization;
using StoryTest::kFrame;

namespace {

class LanguageSelectorTest : public StoryTest::StoryWorld {
protected:
    // The saved code and the language list must be in place before the object becomes active,
    // since the manager takes its current language at that moment. The subscription comes last, so
    // only later changes are counted.
    void CreateManager(const std::string& saved, std::vector<std::string> languages = {"en", "ru", "pt"}) {
        if (!saved.empty()) Engine::Preferences::SetString("SelectedLanguage", saved);
        auto& o = world.CreateObject("Localization");
        o.SetActive(false);
        manager = o.AddComponent<LocalizationManager>();
        manager->supportedLanguages = std::move(languages);
        o.SetActive(true);
        sub = manager->OnLanguageChanged.Subscribe([this] { ++changes; });
    }
    // The "stale" option shows whether filling replaces what the dropdown held. The apply button
    // is set before activation, and the one step lets the selector fill the dropdown in its first
    // frame.
    LanguageSelector* CreateSelector(bool autoApply = true) {
        auto& o = world.CreateObject("Selector");
        o.SetActive(false);
        dropdown = o.AddComponent<Engine::Dropdown>();
        dropdown->AddOption("stale");
        auto* s = o.AddComponent<LanguageSelector>();
        s->autoApplyOnChange = autoApply;
        if (!autoApply) {
            button = world.CreateObject("Apply").AddComponent<Engine::Button>();
            s->applyButton = button;
        }
        o.SetActive(true);
        world.Step(kFrame);
        return s;
    }

    LocalizationManager* manager = nullptr;
    Engine::Dropdown* dropdown = nullptr;
    Engine::Button* button = nullptr;
    Engine::Subscription sub;
    int changes = 0;
};

struct FillCase {
    const char* saved;
    std::vector<std::string> languages;
    std::vector<std::string> options;
    int selected;
};

TEST_F(LanguageSelectorTest, FillsTheOptionsAndSelectsTheCurrentLanguageWithoutApplying) {
    const FillCase cases[] = {
        {"pt", {"en", "ru", "pt"}, {"English", "Русский", "Português"}, 2},
        {"en", {"en", "ru", "pt", "es"}, {"English", "Русский", "Português", "es"}, 0},
        {"de", {"en", "ru", "pt"}, {"English", "Русский", "Português"}, 0},  // not in the list
        {"ru", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // A second manager would destroy its own object, so the one from the case before has to go
        // first.
        if (manager) world.Destroy(manager->object());
        if (dropdown) world.Destroy(dropdown->object());
        changes = 0;
        CreateManager(c.saved, c.languages);
        CreateSelector();
        EXPECT_EQ(dropdown->options, c.options);
        EXPECT_EQ(dropdown->GetValue(), c.selected);
        EXPECT_EQ(changes, 0);
        // Showing index 0 for "de" must not turn into a choice: the manager keeps the code it was
        // given.
        EXPECT_EQ(manager->GetCurrentLanguage(), c.saved);
    }
}

TEST_F(LanguageSelectorTest, AutoApplySetsTheChosenLanguage) {
    CreateManager("en");
    CreateSelector();
    dropdown->SetValue(1);
    EXPECT_EQ(manager->GetCurrentLanguage(), "ru");
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage"), "ru");
    EXPECT_EQ(changes, 1);
}

TEST_F(LanguageSelectorTest, WithAnApplyButtonOnlyTheButtonApplies) {
    CreateManager("en");
    CreateSelector(false);
    dropdown->SetValue(2);
    EXPECT_EQ(manager->GetCurrentLanguage(), "en");
    button->Click();
    EXPECT_EQ(manager->GetCurrentLanguage(), "pt");
    EXPECT_EQ(changes, 1);

    // An index the list no longer has applies nothing.
    manager->SetLanguage("en");
    dropdown->SetValue(2);
    // The dropdown still stands on index 2, but the list is now en, ru, so the click finds no
    // language there. The count is reset because going back to "en" raised an event too.
    manager->RemoveSupportedLanguage("pt");
    changes = 0;
    button->Click();
    EXPECT_EQ(manager->GetCurrentLanguage(), "en");
    EXPECT_EQ(changes, 0);
}

// The title screen's dropdown and the settings panel's: a choice in one shows in the other, and
// showing it applies nothing.
TEST_F(LanguageSelectorTest, TwoSelectorsStayInStep) {
    CreateManager("en");
    CreateSelector();
    // Kept here because the next CreateSelector call overwrites the fixture's pointer.
    Engine::Dropdown* first = dropdown;
    CreateSelector();
    Engine::Dropdown* second = dropdown;
    second->SetValue(2);
    EXPECT_EQ(manager->GetCurrentLanguage(), "pt");
    EXPECT_EQ(first->GetValue(), 2);
    EXPECT_EQ(first->captionText(), "Português");
    EXPECT_EQ(changes, 1);
    manager->SetLanguage("es");  // not in the list: the dropdowns keep what they show
    EXPECT_EQ(first->GetValue(), 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(LanguageSelectorTest, WithoutAManagerTheDropdownIsLeftAlone) {
    CreateSelector();
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"stale"}));
}

}  // namespace
