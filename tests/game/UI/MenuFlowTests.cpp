// The first minute through the real frame loop: boot, the title screen, a new game through the
// loading screen and its interstitial, the pause panel and its settings, the way back to the menu
// and its full reset, and the next game; taps go through the real event system.
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"
#include "engine/ui/TextLabel.h"
#include "game/Gameplay/PlayerSettings.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Localization/LocalizedText.h"
#include "game/UI/PausePanel.h"
#include "game/UI/SettingsPanel.h"
#include "tests/game/UI/MenuFixture.h"

using Brevmoor::Gameplay::PlayerSettings;
using Brevmoor::Localization::LocalizationManager;
using Brevmoor::Localization::LocalizedText;
using MenuTest::kFrame;

namespace {

struct MenuFlowTest : MenuTest::Fixture {
    int framesChecked = 0;
    std::vector<std::string> faults;

    /// After a frame: every localized label on screen shows its key's text in the current
    /// language (never the key, never the text authored into the scene), and no label at all
    /// shows a key of the key set.
    void CheckLabels() {
        ++framesChecked;
        static const std::set<std::string> keys = [] {
            auto k = Brevmoor::Localization::KeySet();
            return std::set<std::string>(k.begin(), k.end());
        }();
        auto* lm = LocalizationManager::Instance();
        const std::string where = Active() + ", frame " + std::to_string(world.frameCount());
        for (auto* t : world.FindAll<LocalizedText>(Engine::Include::ActiveOnly)) {
            if (t->localizationKey.empty()) continue;
            // An empty text leaves the label what it shows: only the key is wrong then.
            const std::string want = lm ? lm->GetText(t->localizationKey) : std::string();
            for (auto* label : t->object().GetComponents<Engine::TextLabel>()) {
                if (label->GetText() == t->localizationKey || (!want.empty() && label->GetText() != want))
                    faults.push_back(where + ": " + t->object().name() + " shows '" + label->GetText() +
                                     "' for " + t->localizationKey + " (want '" + want + "')");
            }
        }
        for (auto* label : world.FindAll<Engine::TextLabel>(Engine::Include::ActiveOnly))
            if (keys.count(label->GetText()))
                faults.push_back(where + ": " + label->object().name() + " shows the key " +
                                 label->GetText());
    }
    bool Until(const std::function<bool()>& done) {
        return StepUntil(done, [this] { CheckLabels(); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(kFrame);
            CheckLabels();
        }
    }
    /// New Game on the title screen, the interstitial over the loading screen, the game.
    void NewGame() {
        sdk->FireLoaded();
        Tap("newGameButton");
        ASSERT_TRUE(Until([&] { return sdk->Count("Show") > shows; })) << [&] {
            std::string all;
            for (const auto& m : log.Messages())
                all += m + "\n";
            return all;
        }();
        ++shows;
        sdk->FireClosed();
        ASSERT_TRUE(Until([&] { return Active() == "Game"; }));
    }
    int shows = 0;
};

TEST_F(MenuFlowTest, NoLabelShowsItsKeyOrAnotherLanguageInAnyFrameThroughBootMenuGameAndReset) {
    Engine::Preferences::SetString(LocalizationManager::kLanguageKey, "ru");
    ASSERT_TRUE(scenes.LoadNow("Boot"));
    CheckLabels();
    Frames(1);
    sdk->FireInitialized();
    ASSERT_TRUE(Until([&] { return Active() == "MainMenu"; })) << [&] {
        std::string all;
        for (const auto& m : log.Messages())
            all += m + "\n";
        return all;
    }();
    Frames(120);  // past the labels' 1-second rewrite and their subscription
    ASSERT_NE(LocalizationManager::Instance(), nullptr);
    EXPECT_EQ(world.FindByIdOrPath("/Menu Canvas/Title Column/New Game/Label")
                  ->GetComponent<Engine::TextLabel>()
                  ->GetText(),
              "Новая игра");

    // The language changed in the title's settings: every label follows at once, the title's
    // own dropdown too.
    Tap("settingsButton");
    Frames(2);
    ASSERT_TRUE(world.FindByIdOrPath("menuSettings/panel")->activeSelf());
    auto* dropdown = world.FindByIdOrPath("menuSettings/language")->GetComponent<Engine::Dropdown>();
    dropdown->SetValue(2);  // Português
    Frames(1);
    Tap("menuSettings/back");
    Frames(2);
    EXPECT_EQ(world.FindByIdOrPath("languageDropdown")->GetComponent<Engine::Dropdown>()->GetValue(), 2);
    EXPECT_EQ(LocalizationManager::Instance()->GetCurrentLanguage(), "pt");

    NewGame();
    Frames(30);
    // Paused, its settings opened for the first time while the World stands still.
    Tap("pause/button");
    Frames(2);
    auto* pause = world.FindFirst<Brevmoor::UI::PausePanel>();
    ASSERT_TRUE(pause->IsPaused());
    EXPECT_TRUE(world.paused());
    Tap("pause/settingsButton");
    Frames(2);
    world.FindByIdOrPath("pause/settings/language")
        ->GetComponent<Engine::Dropdown>()
        ->SetValue(0);  // English
    Frames(2);
    Tap("pause/settings/back");
    Frames(2);
    log.Clear();
    Tap("pause/mainMenu");
    ASSERT_TRUE(Until([&] { return Active() == "MainMenu"; }));
    EXPECT_FALSE(world.paused());
    EXPECT_EQ(log.Count("[GameReset] Все постоянные объекты уничтожены"), 1);
    EXPECT_EQ(log.Count("[GameReset] Уничтожаю LocalizationManager: Localization"), 1);
    Frames(120);
    EXPECT_EQ(LocalizationManager::Instance()->GetCurrentLanguage(), "en");

    NewGame();
    Frames(10);
    EXPECT_GT(framesChecked, 300);
    for (size_t i = 0; i < faults.size() && i < 10; ++i)
        ADD_FAILURE() << faults[i];
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty()) << log.Messages(Engine::LogLevel::Error)[0];
}

}  // namespace
