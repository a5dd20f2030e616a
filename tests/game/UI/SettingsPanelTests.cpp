// The title screen's buttons and its settings dialog, tapped through the real event system over
// the shipped menu scene.
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/RenderScale.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/Gameplay/PlayerSettings.h"
#include "game/Gameplay/StorySave.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/ConsentPopup.h"
#include "game/UI/SettingsPanel.h"
#include "tests/game/UI/MenuFixture.h"

using Brevmoor::Gameplay::PlayerSettings;
using Brevmoor::Gameplay::StorySave;
using Brevmoor::UI::SettingsPanel;

namespace {

// Starts each test on the booted menu. Text and Shown use the lookup result directly, so an id
// given to them has to exist in the loaded scene, and Text also needs a TextLabel on it.
struct TitleScreenTest : MenuTest::Fixture {
    void SetUp() override {
        Fixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // checked here before the boot builds on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(BootToMenu());
        world.StepFrames(2);
    }
    // The frame after the tap lets the UI react before a test reads it.
    void TapAndStep(const std::string& id) {
        Tap(id);
        world.Step(MenuTest::kFrame);
    }
    std::string Text(const std::string& id) {
        return world.FindByIdOrPath(id)->GetComponent<Engine::TextLabel>()->GetText();
    }
    bool Shown(const std::string& id) { return world.FindByIdOrPath(id)->activeInHierarchy(); }
};

TEST_F(TitleScreenTest, SettingsStepWithinTheirRangesSaveAndShowTheirValues) {
    ASSERT_FALSE(Shown("menuSettings/panel"));
    TapAndStep("settingsButton");
    ASSERT_TRUE(Shown("menuSettings/panel"));
    EXPECT_FALSE(Shown("titleColumn"));
    EXPECT_FALSE(Shown("languageDropdown"));
    EXPECT_EQ(Text("menuSettings/sensitivityValue"), "1.0");
    EXPECT_EQ(Text("menuSettings/volumeValue"), "100%");
    EXPECT_TRUE(Shown("menuSettings/invertOff"));
    EXPECT_FALSE(Shown("menuSettings/invertOn"));

    struct Case {
        const char* tap;
        int times;
        const char* label;
        const char* shows;
        const char* key;
        const char* saved;
    };
    const Case cases[] = {
        {"menuSettings/sensitivityUp", 3, "menuSettings/sensitivityValue", "1.3",
         PlayerSettings::kLookSensitivityKey, "13"},
        {"menuSettings/sensitivityDown", 14, "menuSettings/sensitivityValue", "0.2",
         PlayerSettings::kLookSensitivityKey, "2"},
        {"menuSettings/sensitivityUp", 40, "menuSettings/sensitivityValue", "3.0",
         PlayerSettings::kLookSensitivityKey, "30"},
        {"menuSettings/volumeUp", 1, "menuSettings/volumeValue", "100%", PlayerSettings::kMasterVolumeKey,
         "100"},
        {"menuSettings/volumeDown", 3, "menuSettings/volumeValue", "70%", PlayerSettings::kMasterVolumeKey,
         "70"},
        {"menuSettings/volumeDown", 9, "menuSettings/volumeValue", "0%", PlayerSettings::kMasterVolumeKey,
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tap << " x" << c.times);
        for (int i = 0; i < c.times; ++i)
            TapAndStep(c.tap);
        EXPECT_EQ(Text(c.label), c.shows);
        Engine::Preferences::Reload();  // as saved on disk
        EXPECT_EQ(Engine::Preferences::GetString(c.key), c.saved);
    }
    EXPECT_FLOAT_EQ(Engine::Audio::MasterVolume(), 0.f);

    TapAndStep("menuSettings/invertToggle");
    EXPECT_TRUE(PlayerSettings::InvertLook());
    EXPECT_TRUE(Shown("menuSettings/invertOn"));
    EXPECT_FALSE(Shown("menuSettings/invertOff"));
    EXPECT_EQ(world.FindByIdOrPath("menuSettings/invertOn")->GetComponent<Engine::TextLabel>()->GetText(),
              "On");

    TapAndStep("menuSettings/back");
    EXPECT_FALSE(Shown("menuSettings/panel"));
    EXPECT_TRUE(Shown("titleColumn"));
    EXPECT_TRUE(Shown("languageDropdown"));

    // Opened again, it shows what was saved, whoever saved it.
    PlayerSettings::SetLookSensitivityTenths(7);
    TapAndStep("settingsButton");
    EXPECT_EQ(Text("menuSettings/sensitivityValue"), "0.7");
    EXPECT_EQ(Text("menuSettings/volumeValue"), "0%");
}

TEST_F(TitleScreenTest, PrivacyShowsTheConsentDialogAndQuitEndsTheRun) {
    ASSERT_FALSE(Shown("consentRoot"));
    TapAndStep("privacyButton");
    ASSERT_TRUE(Shown("consentRoot"));
    EXPECT_EQ(Text("consentTitle"), "Ads & Data Consent");
    // The dialog takes every tap: New Game under it does nothing.
    TapAndStep("newGameButton");
    world.Step(MenuTest::kFrame);
    EXPECT_FALSE(Shown("loadingPanel"));
    TapAndStep("consentPrivacy");
    EXPECT_TRUE(world.FindFirst<Meta::Ads::ConsentPopup>()->IsPolicyShown());
    EXPECT_TRUE(Shown("consentRoot"));
    TapAndStep("consentAgree");
    EXPECT_FALSE(Shown("consentRoot"));

    EXPECT_FALSE(world.quitRequested());
    TapAndStep("quitButton");
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(log.Count("[QuitButton] Quit"), 1);
}

// The consent dialog speaks the player's language, its privacy policy among its texts.
TEST_F(TitleScreenTest, TheConsentDialogAndItsPrivacyPolicyAreInThePlayersLanguage) {
    auto* lm = Brevmoor::Localization::LocalizationManager::Instance();
    ASSERT_NE(lm, nullptr);
    auto caption = [&](const std::string& id) {
        return world.FindByIdOrPath(id)->GetComponentInChildren<Engine::TextLabel>(true)->GetText();
    };
    for (const char* code : {"en", "ru", "pt"}) {
        SCOPED_TRACE(code);
        lm->SetLanguage(code);
        TapAndStep("privacyButton");
        ASSERT_TRUE(Shown("consentRoot"));
        EXPECT_EQ(Text("consentTitle"), lm->GetText("consent.title"));
        EXPECT_EQ(Text("consentBody"), lm->GetText("consent.body"));
        EXPECT_EQ(Text("consentFooter"), lm->GetText("consent.footer"));
        EXPECT_EQ(caption("consentAgree"), lm->GetText("consent.agree"));
        EXPECT_EQ(caption("consentDecline"), lm->GetText("consent.decline"));
        EXPECT_EQ(caption("consentPrivacy"), lm->GetText("consent.privacy"));
        TapAndStep("consentPrivacy");
        EXPECT_EQ(Text("consentBody"), lm->GetText("consent.policy"));
        EXPECT_EQ(caption("consentPrivacy"), lm->GetText("consent.back"));
        TapAndStep("consentDecline");
        EXPECT_FALSE(Shown("consentRoot"));
    }
}

// What the settings file holds after every setting has been changed is what the privacy policy
// says it holds, in every language: a new setting needs a line there.
TEST_F(TitleScreenTest, ThePrivacyPolicyNamesEverythingTheSettingsFileKeeps) {
    TapAndStep("settingsButton");
    for (const char* id :
         {"menuSettings/sensitivityUp", "menuSettings/volumeDown", "menuSettings/invertToggle"})
        TapAndStep(id);
    TapAndStep("menuSettings/back");
    Brevmoor::Localization::LocalizationManager::Instance()->SetLanguage("pt");
    const float scale = Engine::RenderScale::Current();
    Engine::RenderScale::SetAndSave(0.5f);
    Engine::RenderScale::Set(scale);  // the process's own, for the tests after this one
    // A checkpoint reached in the house saves the story beside the settings.
    Engine::Preferences::SetString(StorySave::kSaveKey, "{}");
    ASSERT_TRUE(Engine::Preferences::Save());

    // The setting as each language's policy names it.
    const std::map<std::string, std::vector<std::string>> named = {
        {Brevmoor::Localization::LocalizationManager::kLanguageKey, {"language", "языком", "idioma"}},
        {PlayerSettings::kLookSensitivityKey,
         {"look sensitivity", "чувствительностью", "sensibilidade da câmera"}},
        {PlayerSettings::kInvertLookKey, {"inverted look", "инверсией обзора", "câmera invertida"}},
        {PlayerSettings::kMasterVolumeKey, {"volume", "громкостью", "volume"}},
        {Engine::RenderScale::kPreferenceKey,
         {"render scale", "масштабом изображения", "escala de renderização"}},
        {StorySave::kSaveKey, {"place in the story", "местом в истории", "lugar na história"}}};
    std::ifstream in(dir / "prefs.json");
    const auto saved = nlohmann::json::parse(in);
    ASSERT_EQ(saved.size(), named.size()) << saved.dump();
    const char* codes[] = {"en", "ru", "pt"};
    for (int i = 0; i < 3; ++i) {
        std::ifstream file(dir / "assets" / "Localization" / (std::string(codes[i]) + ".json"));
        const std::string policy = nlohmann::json::parse(file).at("consent").at("policy");
        for (const auto& [key, value] : saved.items()) {
            auto it = named.find(key);
            ASSERT_NE(it, named.end()) << "the settings file keeps " << key
                                       << ": the privacy policy must say so, and this table too";
            EXPECT_NE(policy.find(it->second[i]), std::string::npos)
                << codes[i] << ": the policy does not name " << key << " ('" << it->second[i] << "')";
        }
    }
}

}  // namespace
