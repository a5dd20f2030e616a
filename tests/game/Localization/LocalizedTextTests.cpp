/*
 * Checks when a LocalizedText component writes looked-up text into the labels beside it and how it
 * follows the manager's language changes. The tests create a label object, step the world and
 * compare the label text at times counted from the label's first frame. Three moments matter: a
 * write on the first frame, a second write at 1 second and a late attempt to subscribe at 1.5
 * seconds. firstFrameTime has to be set straight after the first step, because
 * StepToAfterFirstFrame measures from it.
 */
#include <string>

#include "engine/ui/RichTextLabel.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Localization/LocalizedText.h"
#include "tests/game/StoryTestSupport.h"

using Brevmoor::Localization::LocalizationManager;
using Brevmoor::Localization::LocalizedText;
using StoryTest::kFrame;

namespace {

class LocalizedTextTest : public StoryTest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // intro.line1 is in the English file with empty text and final.line1 is in neither file,
        // which gives the key test two kinds of missing text.
        WriteAsset("Localization/en.json",
                   R"({"ui": {"newGame": "New Game", "loading": "Loading"}, "intro": {"line1": ""}})");
        WriteAsset("Localization/ru.json", R"({"ui": {"newGame": "Новая игра", "loading": "Загрузка"}})");
    }
    LocalizationManager* CreateManager() {
        auto& o = world.CreateObject("Localization");
        // Kept inactive during set-up, so that supportedLanguages is filled before activation
        // starts the component.
        o.SetActive(false);
        auto* m = o.AddComponent<LocalizationManager>();
        m->supportedLanguages = {"en", "ru"};
        o.SetActive(true);
        return m;
    }
    void LoadManager() {
        manager = CreateManager();
        ASSERT_TRUE(
            StepUntil([&] { return manager->HasLanguageData("en") && manager->HasLanguageData("ru"); }));
    }
    /// A label object with a basic and a rich label; the component added last, as a scene would.
    LocalizedText* CreateLabel(const std::string& key, bool updateOnStart = true) {
        // Each call points basic and rich at the newest label. The text "authored" marks a label
        // that the component has not written to.
        auto& o = world.CreateObject("Label");
        o.SetActive(false);
        basic = o.AddComponent<Engine::TextLabel>();
        rich = o.AddComponent<Engine::RichTextLabel>();
        basic->SetText("authored");
        rich->SetText("authored");
        auto* t = o.AddComponent<LocalizedText>();
        t->localizationKey = key;
        t->updateOnStart = updateOnStart;
        o.SetActive(true);
        return t;
    }
    /// Steps until `seconds` after the label's first frame (which is the next frame).
    void StepToAfterFirstFrame(double seconds) {
        // Steps only the time still left: after a call with 0.98, a call with 1.02 adds about 0.04
        // s. Successive calls therefore need growing values.
        world.StepSeconds(seconds - (world.time() - firstFrameTime), kFrame);
    }

    LocalizationManager* manager = nullptr;
    Engine::TextLabel* basic = nullptr;
    Engine::RichTextLabel* rich = nullptr;
    double firstFrameTime = 0.0;
};

TEST_F(LocalizedTextTest, WritesOnTheFirstFrameAgainAtOneSecondAndFollowsChangesFromTheFirstFrame) {
    LoadManager();
    auto* t = CreateLabel("ui.newGame");
    world.Step(kFrame);
    firstFrameTime = world.time();
    EXPECT_EQ(basic->GetText(), "New Game");
    EXPECT_EQ(rich->GetText(), "New Game");

    basic->SetText("changed");
    StepToAfterFirstFrame(0.98);
    EXPECT_EQ(basic->GetText(), "changed");
    StepToAfterFirstFrame(1.02);
    EXPECT_EQ(basic->GetText(), "New Game");  // the 1-second rewrite

    // The manager was there on the first frame: followed at once, and once only.
    ASSERT_TRUE(t->IsSubscribed());
    manager->SetLanguage("ru");
    EXPECT_EQ(basic->GetText(), "Новая игра");
    StepToAfterFirstFrame(1.52);
    // The 1.5-second call has passed and the count is still one, so a label that already follows
    // the manager adds no second handler.
    EXPECT_EQ(manager->OnLanguageChanged.Count(), 1u);
    manager->SetLanguage("en");
    EXPECT_EQ(basic->GetText(), "New Game");
    manager->SetLanguage("ru");
    EXPECT_EQ(rich->GetText(), "Новая игра");
}

// A label made before any manager: the 1.5-second call is what subscribes it.
TEST_F(LocalizedTextTest, AManagerThatComesLaterIsFollowedFromOneAndAHalfSeconds) {
    auto* t = CreateLabel("ui.newGame");
    world.Step(kFrame);
    firstFrameTime = world.time();
    EXPECT_FALSE(t->IsSubscribed());
    LoadManager();
    manager->SetLanguage("ru");
    StepToAfterFirstFrame(1.45);
    EXPECT_FALSE(t->IsSubscribed());
    StepToAfterFirstFrame(1.52);
    ASSERT_TRUE(t->IsSubscribed());
    manager->SetLanguage("en");
    EXPECT_EQ(basic->GetText(), "New Game");
}

TEST_F(LocalizedTextTest, ShowsTheKeyUntilTheFileIsInThenTheText) {
    // LoadManager would wait for the files; here the first frame has to come before them, so that
    // the lookup falls back to the key.
    manager = CreateManager();
    CreateLabel("ui.loading");
    world.Step(kFrame);
    firstFrameTime = world.time();
    EXPECT_EQ(basic->GetText(), "ui.loading");
    ASSERT_TRUE(StepUntil([&] { return manager->HasLanguageData("en"); }));
    StepToAfterFirstFrame(1.02);
    EXPECT_EQ(basic->GetText(), "Loading");
}

TEST_F(LocalizedTextTest, KeysWithoutTextAndEmptyKeys) {
    LoadManager();
    struct Case {
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"intro.line1", "authored"},  // empty in the file: the label keeps its text
        {"final.line1", "final.line1"},
        {"", "authored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CreateLabel(c.key);
        world.StepFrames(2);
        EXPECT_EQ(basic->GetText(), c.shown);
        EXPECT_EQ(rich->GetText(), c.shown);
    }
    auto* t = CreateLabel("ui.newGame");
    world.Step(kFrame);
    // An empty key is stored but leaves the shown text alone, while a key with text is written
    // inside the call, without a step.
    t->SetLocalizationKey("");
    EXPECT_EQ(t->localizationKey, "");
    EXPECT_EQ(basic->GetText(), "New Game");
    t->SetLocalizationKey("ui.loading");
    EXPECT_EQ(basic->GetText(), "Loading");
}

TEST_F(LocalizedTextTest, WithoutUpdateOnStartItOnlyFollowsChanges) {
    LoadManager();
    auto* t = CreateLabel("ui.newGame", false);
    world.Step(kFrame);
    firstFrameTime = world.time();
    // At 1.2 s the 1-second rewrite would have happened, so the unchanged text shows that
    // updateOnStart = false turns off both timed writes but not the subscription.
    StepToAfterFirstFrame(1.2);
    EXPECT_EQ(basic->GetText(), "authored");
    StepToAfterFirstFrame(1.52);
    EXPECT_TRUE(t->IsSubscribed());
    manager->SetLanguage("ru");
    EXPECT_EQ(basic->GetText(), "Новая игра");
}

TEST_F(LocalizedTextTest, EnabledAgainSubscribesOnceAndRefreshes) {
    LoadManager();
    auto* t = CreateLabel("ui.newGame");
    // Both timed calls are over after 1.6 s, so later text changes come from enabling or from the
    // language event.
    world.StepSeconds(1.6, kFrame);
    ASSERT_EQ(manager->OnLanguageChanged.Count(), 1u);

    t->SetEnabled(false);
    EXPECT_EQ(manager->OnLanguageChanged.Count(), 0u);
    manager->SetLanguage("ru");
    EXPECT_EQ(basic->GetText(), "New Game");

    t->SetEnabled(true);
    EXPECT_EQ(basic->GetText(), "Новая игра");
    // Switching the object off and on has to remove and add the handler as a pair, or the count
    // would reach 2.
    t->object().SetActive(false);
    t->object().SetActive(true);
    EXPECT_EQ(manager->OnLanguageChanged.Count(), 1u);
    manager->SetLanguage("en");
    EXPECT_EQ(basic->GetText(), "New Game");
}

TEST_F(LocalizedTextTest, NoManagerWritesNothing) {
    auto* t = CreateLabel("ui.newGame");
    // Two seconds cover the first frame and both timed calls, and none of them may write the key
    // or log anything.
    world.StepSeconds(2.0, kFrame);
    EXPECT_EQ(basic->GetText(), "authored");
    EXPECT_FALSE(t->IsSubscribed());
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
