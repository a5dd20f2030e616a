#include <ostream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/files/Preferences.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/DreamSequence.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Localization::LocalizationManager;
using namespace SequenceTest;

namespace {

const char* kEnglish = R"({"ui": {"loading": "Loading"}})";
const char* kRussian = R"({"ui": {"loading": "Загрузка"}})";
const char* kPortuguese = R"({"ui": {"loading": "Carregando"}})";

class DreamTest : public SequenceWorld {
protected:
    /// The dream waits switched off; walking into the volume 3 m ahead switches it on.
    void LoadDream() {
        WriteSilentWav("sounds/dream.wav", 1.0);
        Load(Scene({kPlayer, Canvas({kControls, kClearOverlay}), R"(
          {"name": "Bedroom door", "position": [0, 1, 3], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 1]},
            {"type": "ObjectActivator", "objectsToActivate": [{"ref": "dream"}]}]},
          {"name": "Dream", "id": "dream", "active": false, "components": [
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "DreamSequence", "fadeGroup": {"ref": "overlay"}, "dreamSound": "sounds/dream.wav",
             "volume": 0.7}]})"}));
    }
    SimpleFPSController* Controller() { return Get<SimpleFPSController>("player"); }
    // Not the plain opposite of Unlocked: with one of the three components still on, both return
    // false, so a half-finished switch fails either check.
    bool Locked() {
        return !Controller()->enabled() && !Get<Brevmoor::UI::VirtualJoystick>("stick")->enabled() &&
               !Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
    bool Unlocked() {
        return Controller()->enabled() && Get<Brevmoor::UI::VirtualJoystick>("stick")->enabled() &&
               Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
};

TEST_F(DreamTest, WalkingInLocksTheControlsForTheBlackScreenAndTheSound) {
    LoadDream();
    world.Step(kFrame);
    Engine::Input::InjectKey("W", true);
    const double started = TimeWhen([&] { return !Controller()->enabled(); }, 3.0);
    ASSERT_GT(started, 0.0) << "the player never reached the trigger";
    EXPECT_TRUE(Locked());
    // Started from the trigger hook, inside a fixed step: its first step counts one fixed step.
    const double origin = started - world.fixedDeltaTime();
    auto* source = Get<Engine::AudioSource>("dream");
    const float stoppedAt = Obj("player").transform().position().z;

    ExpectAt(TimeWhen([&] { return Overlay().alpha == 1.f; }) - origin, 2.0, 1, "black");
    EXPECT_TRUE(Overlay().blocksInput);
    ExpectAt(TimeWhen([&] { return Engine::Audio::OneShotCount(source) == 1; }) - origin, 2.0, 2,
             "the sound");
    EXPECT_FALSE(source->isPlaying()) << "a one-shot: the source's own clip stays silent";
    ExpectAt(TimeWhen([&] { return Overlay().alpha == 0.f; }) - origin, 9.0, 3, "clear");
    // The screen is clear at 9.0 but the controls return at 9.1, so in the 0.1 s between they must
    // still be off.
    EXPECT_TRUE(Locked());
    EXPECT_FLOAT_EQ(Obj("player").transform().position().z, stoppedAt) << "moved while locked";
    ExpectAt(TimeWhen([&] { return Unlocked(); }) - origin, 9.1, 4, "controls back");
    EXPECT_FALSE(Overlay().blocksInput);
    EXPECT_FALSE(Overlay().interactable);

    world.StepFrames(10);  // W is still held: the player walks on
    EXPECT_GT(Obj("player").transform().position().z, stoppedAt + 0.1f);
}

struct LanguageCase {
    const char* name;
    const char* storedBehindTheManager;  // written to the preferences before the dream, or ""
    const char* switchedDuringTheDream;  // or ""
    const char* languageAtTheEnd;
    int eventsAtTheEnd;
};
// GoogleTest picks this up to print a failing row by its name instead of its raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class DreamLanguage : public DreamTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(DreamLanguage, TheEndPutsBackTheLanguageOfTheStartAndReloadsTheStoredChoice) {
    const LanguageCase& c = GetParam();
    auto* lm = CreateLocalization({{"en", kEnglish}, {"ru", kRussian}, {"pt", kPortuguese}});
    LoadDream();
    world.Step(kFrame);
    ASSERT_EQ(lm->GetCurrentLanguage(), "en");
    // Goes past the manager, which still has en as its language while the preferences already hold
    // the other code.
    if (*c.storedBehindTheManager)
        Engine::Preferences::SetString("SelectedLanguage", c.storedBehindTheManager);
    int events = 0;
    auto subscription = lm->OnLanguageChanged.Subscribe([&] { ++events; });

    Obj("dream").SetActive(true);
    // 4 s falls between the black at 2 s and the clear screen at 9 s, so a switch here happens
    // mid-dream.
    world.StepSeconds(4.0);
    if (*c.switchedDuringTheDream) {
        lm->SetLanguage(c.switchedDuringTheDream);
        ASSERT_EQ(lm->GetCurrentLanguage(), c.switchedDuringTheDream);
    }
    // Drops the events of the switch itself, so that only those of the ending are counted.
    events = 0;
    ASSERT_GT(TimeWhen([&] { return Unlocked(); }, 8.0), 0.0);
    EXPECT_EQ(events, c.eventsAtTheEnd);
    EXPECT_EQ(lm->GetCurrentLanguage(), c.languageAtTheEnd);
    EXPECT_EQ(Engine::Preferences::GetString("SelectedLanguage", "en"), c.languageAtTheEnd);
    world.StepSeconds(1.0);
    EXPECT_EQ(events, c.eventsAtTheEnd) << "nothing more after the end";
}

// With nothing changed, the reload alone raises one event. After a switch to ru there are two: en
// is put back, then the stored choice is reloaded. With pt in the preferences, en is still current
// and needs no putting back, so the one reload leads to pt.
INSTANTIATE_TEST_SUITE_P(Cases, DreamLanguage,
                         ::testing::Values(LanguageCase{"UnchangedIsReloadedOnce", "", "", "en", 1},
                                           LanguageCase{"SwitchedDuringTheDreamIsUndone", "", "ru", "en", 2},
                                           LanguageCase{"AStoredChoiceUnknownToTheManagerWins", "pt", "",
                                                        "pt", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DreamTest, WithoutAnOverlayOnlyTheWaitsAndForceResetGivesTheControlsBack) {
    Load(Scene({kPlayer, Canvas({kControls}), R"(
      {"name": "Dream", "id": "dream", "active": false, "components": [{"type": "DreamSequence"}]})"}));
    world.Step(kFrame);
    Obj("dream").SetActive(true);
    // The activation falls between two steps and counts as one frame already run, so the origin
    // lies a frame back.
    const double origin = world.time() - kFrame;
    // 5.1 instead of the 9.1 with an overlay: the 4 s of the two fades fall away.
    ExpectAt(TimeWhen([&] { return Unlocked(); }) - origin, 5.1, 2, "controls back");

    // Switched off midway, the controls stay locked until something gives them back.
    auto* dream = Get<DreamSequence>("dream");
    ASSERT_TRUE(Engine::Registry::Call(*dream, "StartDream", {}));
    world.StepSeconds(1.0);
    Obj("dream").SetActive(false);
    // 1 s plus 6 s is beyond the 5.1 s of a whole run, so a sequence still going would have
    // unlocked by now.
    world.StepSeconds(6.0);
    EXPECT_TRUE(Locked());
    ASSERT_TRUE(Engine::Registry::Call(*dream, "ForceResetControls", {}));
    EXPECT_TRUE(Unlocked());
}

}  // namespace
