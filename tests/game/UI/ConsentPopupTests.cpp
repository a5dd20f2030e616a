#include "game/UI/ConsentPopup.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/UI/PrivacyPolicyText.h"
#include "tests/game/SceneFlowFixture.h"

using Meta::Ads::ConsentPopup;

namespace {

// A scene of the dialog alone, with no language files: it shows its own English texts.
struct ConsentTest : SceneFlowTest::Fixture {
    ConsentPopup* popup = nullptr;
    Engine::FadeGroup* group = nullptr;

    void SetUp() override {
        Fixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scenes.LoadNow("Consent"));
        popup = world.FindFirst<ConsentPopup>();
        ASSERT_NE(popup, nullptr);
        group = popup->_fadeGroup.get();
    }
    Engine::SceneObject& Root() const { return *popup->_root; }
    std::string Caption(const Engine::ComponentRef<Engine::Button>& b) const {
        return b->object().GetComponentInChildren<Engine::TextLabel>(true)->GetText();
    }
    bool Hidden() const {
        return !Root().activeSelf() && group->alpha == 0.f && !group->interactable && !group->blocksInput;
    }
};

}  // namespace

// No frame is stepped between loading the scene and this check, so the popup has to hide itself as
// part of the load.
TEST_F(ConsentTest, StartsHiddenThoughItsRootStartsActive) {
    EXPECT_TRUE(Hidden());
}

TEST_F(ConsentTest, AgreeAndDeclineEndTheWaitThroughTheirSceneCalls) {
    struct Case {
        const char* name;
        Engine::ComponentRef<Engine::Button> ConsentPopup::*button;
    };
    const Case cases[] = {{"agree", &ConsentPopup::_acceptButton},
                          {"decline", &ConsentPopup::_declineButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Russian set first: with no language files, showing puts the English one up.
        ASSERT_TRUE(Engine::Registry::Call(*popup, "ApplyDefaultCopyRu", {}));
        EXPECT_EQ(popup->_titleText->GetText(), "Согласие на рекламу и данные");
        auto wait = popup->ShowAndWaitAsync();
        EXPECT_TRUE(Root().activeSelf());
        EXPECT_TRUE(group->alpha == 1.f && group->interactable && group->blocksInput);
        EXPECT_EQ(popup->_titleText->GetText(), "Ads & Data Consent");
        EXPECT_EQ(popup->_bodyText->GetText(), Meta::Ads::PrivacyPolicyText::English.body);
        EXPECT_EQ(popup->_footerText->GetText(),
                  "By tapping \"Agree\", you consent to data processing for advertising.");
        EXPECT_EQ(Caption(popup->_acceptButton), "Agree");
        EXPECT_EQ(Caption(popup->_declineButton), "Decline");
        EXPECT_EQ(Caption(popup->_privacyButton), "Privacy Policy");
        world.StepFrames(30);
        EXPECT_FALSE(wait.IsCompleted());
        (popup->*c.button)->Click();
        EXPECT_TRUE(wait.IsCompleted());
        EXPECT_TRUE(Hidden());
    }
}

// The privacy policy is the game's own text, shown in the dialog: the button shows it and,
// captioned Back, the dialog's text again; nothing leaves the game, and the dialog stays open.
TEST_F(ConsentTest, ThePrivacyButtonShowsThePolicyInTheDialogAndBack) {
    const auto& en = Meta::Ads::PrivacyPolicyText::English;
    auto wait = popup->ShowAndWaitAsync();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        popup->_privacyButton->Click();
        EXPECT_TRUE(popup->IsPolicyShown());
        EXPECT_EQ(popup->_bodyText->GetText(), en.policy);
        EXPECT_EQ(Caption(popup->_privacyButton), "Back");
        EXPECT_EQ(popup->_titleText->GetText(), en.title);
        popup->_privacyButton->Click();
        EXPECT_FALSE(popup->IsPolicyShown());
        EXPECT_EQ(popup->_bodyText->GetText(), en.body);
        EXPECT_EQ(Caption(popup->_privacyButton), "Privacy Policy");
        EXPECT_TRUE(Root().activeSelf());
        EXPECT_FALSE(wait.IsCompleted());
    }
    // Shown again after a choice made over the policy, it opens on its own text.
    popup->_privacyButton->Click();
    popup->_declineButton->Click();
    EXPECT_TRUE(wait.IsCompleted());
    popup->ShowAndWaitAsync().Forget();
    EXPECT_FALSE(popup->IsPolicyShown());
    EXPECT_EQ(popup->_bodyText->GetText(), en.body);
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Warning).empty());
}

// The dialog's own texts are the language files' English and Russian ones, word for word.
TEST_F(ConsentTest, ItsOwnTextsAreTheLanguageFilesTexts) {
    struct Case {
        const char* file;
        const Meta::Ads::ConsentCopy& copy;
    };
    const Case cases[] = {{"en", Meta::Ads::PrivacyPolicyText::English},
                          {"ru", Meta::Ads::PrivacyPolicyText::Russian}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(Tests::SourceDir() + "/assets/Localization/" + c.file + ".json");
        const auto consent = nlohmann::json::parse(in).at("consent");
        const std::pair<const char*, const char*> texts[] = {
            {"title", c.copy.title}, {"body", c.copy.body},       {"footer", c.copy.footer},
            {"agree", c.copy.agree}, {"decline", c.copy.decline}, {"privacy", c.copy.privacy},
            {"back", c.copy.back},   {"policy", c.copy.policy}};
        for (const auto& [name, text] : texts)
            EXPECT_EQ(consent.at(name).get<std::string>(), text) << name;
    }
}

// A settings button shows the dialog through its wired call, tapped as a player taps it, and a
// developer's input script can do the same by name: the wait starts and goes on by itself.
TEST_F(ConsentTest, ASceneButtonOrAnInputScriptShowsTheDialogByName) {
    // Here the dialog is started by name, so the test holds no wait object and reads the popup's
    // state from its dump instead.
    auto waiting = [&] { return Engine::Registry::Dump(*popup)["state"]["waiting"] == true; };
    // Input state is shared by the whole process, so it is reset before the taps and again at the
    // end of the test.
    Engine::Input::Reset();
    // The pointer position below is in pixels, so it falls on the settings button only at a known
    // screen size.
    Engine::Screen::SetSize(1280, 720);
    Engine::Input::InjectPointer(0, Engine::PointerPhase::Down, {50, 30});  // on the settings button
    world.Step(SceneFlowTest::kFrame);
    // Down and up go into separate frames, and the click comes with the release.
    Engine::Input::InjectPointer(0, Engine::PointerPhase::Up, {50, 30});
    world.Step(SceneFlowTest::kFrame);
    EXPECT_TRUE(Root().activeSelf());
    EXPECT_EQ(popup->_titleText->GetText(), "Ads & Data Consent");
    EXPECT_TRUE(waiting());
    world.StepFrames(30);
    EXPECT_TRUE(waiting());
    popup->_acceptButton->Click();
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(waiting());

    // The leading 0.0 is the time of the call, so it is due in the first step after the script
    // player is created.
    auto script = Engine::InputScript::Parse("0.0 call ConsentPopup ShowAndWaitAsync\n", "dev.txt");
    ASSERT_TRUE(script.ok());
    Engine::InputScriptPlayer player(world, std::move(script));
    world.Step(SceneFlowTest::kFrame);
    EXPECT_TRUE(Root().activeSelf());
    EXPECT_TRUE(waiting());
    popup->_declineButton->Click();
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
    Engine::Input::Reset();
}
