/*
 * Runs the consent dialog from the real "Consent" scene: its hidden start, its two answers, its
 * privacy link and showing it by name. Showing returns a wait that ends when the agree or decline
 * button is clicked, and the tests check that nothing else ends it. The fixture replaces the
 * static openUrl hook with a recorder, so no browser opens and the addresses can be compared;
 * TearDown puts the saved hook back.
 */
#include "game/UI/ConsentPopup.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/io/InputScript.h"
#include "engine/io/InputScriptPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/UI/PrivacyPolicyText.h"
#include "tests/game/SceneFlowFixture.h"

using Meta::Ads::ConsentPopup;

namespace {

struct ConsentTest : SceneFlowTest::Fixture {
    ConsentPopup* popup = nullptr;
    Engine::FadeGroup* group = nullptr;
    // Addresses passed to openUrl, in click order.
    std::vector<std::string> opened;
    std::function<void(const std::string&)> realOpen;

    void SetUp() override {
        Fixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        realOpen = ConsentPopup::openUrl;
        // The hook is static and outlives the fixture, while the lambda holds this. Leaving it in
        // place after the test would let a later call write into a destroyed object.
        ConsentPopup::openUrl = [this](const std::string& url) { opened.push_back(url); };
        ASSERT_TRUE(scenes.LoadNow("Consent"));
        popup = world.FindFirst<ConsentPopup>();
        ASSERT_NE(popup, nullptr);
        group = popup->_fadeGroup.get();
    }
    void TearDown() override {
        ConsentPopup::openUrl = realOpen;
        Fixture::TearDown();
    }
    Engine::SceneObject& Root() const { return *popup->_root; }
    std::string Caption(const Engine::ComponentRef<Engine::Button>& b) const {
        return b->object().GetComponentInChildren<Engine::TextLabel>(true)->GetText();
    }
    // Hidden means all four together: an inactive root and a group that is clear, not interactable
    // and not blocking input. A clear group that still blocked input would swallow taps meant for
    // the screen below.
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
        // A pointer to member, so that one loop body can click either button.
        Engine::ComponentRef<Engine::Button> ConsentPopup::*button;
    };
    const Case cases[] = {{"agree", &ConsentPopup::_acceptButton},
                          {"decline", &ConsentPopup::_declineButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Russian set first: showing always puts the English one up.
        ASSERT_TRUE(Engine::Registry::Call(*popup, "ApplyDefaultCopyRu", {}));
        EXPECT_EQ(popup->_titleText->GetText(), "Согласие на рекламу и данные");
        // The dialog is up and its texts are set by the time the call returns; no frame is needed.
        // The second pass shows the same popup again, so an answered wait must leave it ready for
        // another.
        auto wait = popup->ShowAndWaitAsync();
        EXPECT_TRUE(Root().activeSelf());
        EXPECT_TRUE(group->alpha == 1.f && group->interactable && group->blocksInput);
        EXPECT_EQ(popup->_titleText->GetText(), "Ads & Data Consent");
        EXPECT_EQ(popup->_bodyText->GetText(), Meta::Ads::PrivacyPolicyText::English);
        EXPECT_EQ(popup->_footerText->GetText(),
                  "By tapping \"Agree\", you consent to data processing for advertising.");
        EXPECT_EQ(Caption(popup->_acceptButton), "Agree");
        EXPECT_EQ(Caption(popup->_declineButton), "Decline");
        EXPECT_EQ(Caption(popup->_privacyButton), "Privacy Policy");
        // Passing time alone must not count as an answer.
        world.StepFrames(30);
        EXPECT_FALSE(wait.IsCompleted());
        (popup->*c.button)->Click();
        // The wait completes and the dialog hides inside Click, before any further frame.
        EXPECT_TRUE(wait.IsCompleted());
        EXPECT_TRUE(Hidden());
    }
}

TEST_F(ConsentTest, PrivacyButtonOpensOnlyWebAddressesAndKeepsTheDialogOpen) {
    // A refused address is logged, but a blank one is ignored without a warning, so opens and
    // warns can both be false.
    struct Case {
        const char* url;
        bool opens;
        bool warns;
    };
    const Case cases[] = {
        {"https://sandbox-ads.example/privacy", true, false},
        {"http://example.org", true, false},
        {"HTTPS://Example.org/p?q=1", true, false},
        {"", false, false},
        {"  \t", false, false},
        {"file:///etc/passwd", false, true},
        {"javascript:alert(1)", false, true},
        {"https://", false, true},
        {"https://example.org/a b", false, true},
        {"mailto:privacy@example.org", false, true},
    };
    // One wait spans all the cases, so a click on the privacy button that ended it would fail the
    // rest of the loop too.
    auto wait = popup->ShowAndWaitAsync();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Both records are emptied for each case because the counts below are exact.
        opened.clear();
        log.Clear();
        popup->_privacyUrl = c.url;
        popup->_privacyButton->Click();
        // The second click must act just like the first: an accepted address is recorded twice, a
        // refused one warns twice.
        popup->_privacyButton->Click();
        const std::vector<std::string> twice{c.url, c.url};
        EXPECT_EQ(opened, c.opens ? twice : std::vector<std::string>());
        EXPECT_EQ(log.Count("[ConsentPopup] Privacy address is not an http or https address"),
                  c.warns ? 2 : 0);
        EXPECT_TRUE(Root().activeSelf());
        EXPECT_FALSE(wait.IsCompleted());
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
