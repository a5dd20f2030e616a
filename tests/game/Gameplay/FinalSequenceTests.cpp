#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/files/AssetFolder.h"
#include "engine/scene/SceneManager.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/FinalSequence.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/TaskSystem.h"
#include "game/UI/VirtualJoystick.h"
#include "tests/TestPaths.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;
using Brevmoor::Gameplay::FinalSequence;
using namespace SequenceTest;

namespace {

// line4 has a text here although no case lists a fourth entry, so a label showing it would have
// got a key it was never given.
const char* kClosingLines = R"({"final": {"line1": "The storm passed.", "line2": "Nobody was there.",
                                          "line3": "The door stayed open.", "line4": "Thank you for playing."}})";

/// The final screen: a Restart button over the whole bottom of the screen.
const std::string kFinalScreen = R"(
  {"name": "Final Screen", "id": "finalScreen", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
   "children": [
    {"name": "Restart", "id": "restart", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0.2]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"ref": "final", "type": "FinalSequence", "call": "RestartGame"}]}]}]})";

class FinalTest : public SequenceWorld {
protected:
    /// Lines l1..l<lines>, the first ones listed for their keys as `localized` says ("" for an
    /// empty entry), the final spot and a window to look at. `extra` adds objects to the scene.
    std::string FinalScene(int lines, const std::vector<std::string>& localized,
                           const std::string& extra = "") {
        std::string refs, keys, labels;
        for (int i = 1; i <= lines; ++i) {
            std::string id = "l" + std::to_string(i);
            refs += std::string(i > 1 ? "," : "") + R"({"ref": ")" + id + "\"}";
            std::string label = Label(id, "Text of " + id);
            // Goes by the place, not by the id in the entry: l1, empty, l3 puts a LocalizedText on
            // the first and third label. It is inserted before the last closing bracket of the
            // label's text.
            if (i <= static_cast<int>(localized.size()) && !localized[i - 1].empty())
                label.insert(label.rfind(']'), R"(, {"type": "LocalizedText"})");
            labels += (i > 1 ? "," : "") + label;
        }
        // An empty entry turns into null instead of being left out, so the entries after it keep
        // their places: l1, empty, l3 gives ref l1, null, ref l3.
        for (size_t i = 0; i < localized.size(); ++i)
            keys += std::string(i ? "," : "") +
                    (localized[i].empty() ? "null" : R"({"ref": ")" + localized[i] + "\"}");
        std::string final = R"(
          {"name": "Final", "id": "final", "active": false, "components": [{"type": "FinalSequence",
            "textLines": [)" +
                            refs + R"(], "localizedTextLines": [)" + keys +
                            R"(], "blackScreen": {"ref": "overlay"},
            "targetPosition": {"ref": "porch"}, "lookTarget": {"ref": "window"},
            "finalScreen": {"ref": "finalScreen"}}]})";
        // The window has the same x as the porch and lies 6 lower in z, so from the porch it is
        // seen at a yaw of 180 degrees.
        return Scene({kPlayer,
                      Canvas({kControls, StartButton("final"), kClearOverlay,
                              R"({"name": "Lines", "children": [)" + labels + "]}", kFinalScreen}),
                      R"({"name": "Porch", "id": "porch", "position": [-3, 1, 8]},
                         {"name": "Window", "id": "window", "position": [-3, 2.5, 2]})",
                      final, extra});
    }
    bool Locked() {
        return !Get<SimpleFPSController>("player")->enabled() &&
               !Get<Brevmoor::UI::VirtualJoystick>("stick")->enabled() &&
               !Get<Brevmoor::UI::SwipeLookController>("look")->enabled();
    }
};

TEST_F(FinalTest, BehindTheBlackScreenThenTheLinesThenTheFinalScreen) {
    Load(FinalScene(3, {}));
    world.Step(kFrame);
    EXPECT_TRUE(Obj("finalScreen").activeSelf()) << "as the scene set it until the ending is created";
    Tap({640, 360});
    const double origin = world.time() - kFrame;
    EXPECT_FALSE(Obj("finalScreen").activeSelf());
    EXPECT_TRUE(Locked());
    EXPECT_EQ(Obj("player").transform().position(), Engine::Vec3(-3, 1, 8));
    EXPECT_EQ(Overlay().alpha, 1.f);
    EXPECT_TRUE(Overlay().blocksInput);

    ExpectAt(TimeWhen([&] { return std::abs(std::abs(YawPitch(Obj("camera")).x) - 180.f) < 1e-3f; }) - origin,
             1.0, 1, "turned toward the window");
    EXPECT_NEAR(YawPitch(Obj("camera")).y, 0.f, 1e-3f);
    ExpectAt(TimeWhen([&] { return Overlay().alpha < 1.f; }) - origin, 3.0, 2, "clearing");
    ExpectAt(TimeWhen([&] { return Overlay().alpha == 0.f; }) - origin, 5.0, 3, "clear");
    EXPECT_NEAR(YawPitch(Obj("player")).x, 0.f, 1e-3f) << "only the camera turned, not the body";
    world.Step(kFrame);
    EXPECT_FALSE(Overlay().blocksInput) << "a cleared screen lets the taps through";
    const double peaks[] = {6.0, 12.0, 18.0};
    for (int i = 0; i < 3; ++i) {
        const std::string id = "l" + std::to_string(i + 1);
        ExpectAt(TimeWhen([&] { return Alpha(id) == 1.f; }) - origin, peaks[i], 4 + 4 * i, "a line shown");
        EXPECT_EQ(Get<Engine::TextLabel>(id)->GetText(), "Text of " + id) << "no key without a LocalizedText";
    }
    ExpectAt(TimeWhen([&] { return Obj("finalScreen").activeSelf(); }) - origin, 24.0, 15, "final screen");
    world.StepSeconds(3.0);
    EXPECT_TRUE(Locked()) << "the ending never gives the controls back";
}

struct KeyCase {
    const char* name;
    int lines;
    std::vector<std::string> localized;
    // Needs one text per line, as the test reads texts[i] for each i below lines.
    std::vector<std::string> texts;  // of every line once the ending started
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class FinalKeys : public FinalTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FinalKeys, EachListedEntryTakesTheKeyOfItsPlace) {
    const KeyCase& c = GetParam();
    CreateLocalization({{"en", kClosingLines}});
    Load(FinalScene(c.lines, c.localized));
    world.Step(kFrame);
    // The texts are read right after this without a step, so the keys must be set during the
    // activation.
    Obj("final").SetActive(true);
    for (int i = 0; i < c.lines; ++i)
        EXPECT_EQ(Get<Engine::TextLabel>("l" + std::to_string(i + 1))->GetText(), c.texts[i]) << i;
    // A line without a key is still faded in and out.
    const std::string last = "l" + std::to_string(c.lines);
    // A fourth line peaks at 6 + 3 * 6 = 24 s, within the limit of 30.
    EXPECT_GT(TimeWhen([&] { return Alpha(last) == 1.f; }, 30.0), 0.0);
}

// In the first case l4 has no entry and keeps its own text. In the second, l3 must take the third
// key although only one label is listed before it.
INSTANTIATE_TEST_SUITE_P(Cases, FinalKeys,
                         ::testing::Values(KeyCase{"FourLinesThreeEntries",
                                                   4,
                                                   {"l1", "l2", "l3"},
                                                   {"The storm passed.", "Nobody was there.",
                                                    "The door stayed open.", "Text of l4"}},
                                           KeyCase{
                                               "AMissingEntryKeepsItsNumber",
                                               3,
                                               {"l1", "", "l3"},
                                               {"The storm passed.", "Text of l2", "The door stayed open."}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalTest, TheHideSequenceHandsOverInTheDark) {
    Load(FinalScene(1, {}, R"(
      {"name": "Hide", "id": "hide", "components": [{"type": "HideSequence", "hideDuration": 0.5,
        "footstepsDuration": 0.5, "finalSequenceObject": {"ref": "final"}, "blackScreen": {"ref": "overlay"}}]})"));
    // The hide object is active in the scene and starts by itself, so no tap is needed.
    const double handover = TimeWhen([&] { return Obj("final").activeSelf(); }, 10.0);
    ASSERT_GT(handover, 0.0);
    EXPECT_TRUE(Locked());
    // Opaque from the hide's last fade to the ending's own clearing three seconds later.
    const double clearing = TimeWhen([&] { return Overlay().alpha < 1.f; });
    // A screen that brightened at the handover would end the wait at once and give a time near 0
    // instead of 3.
    ExpectAt(clearing - (handover - kFrame), 3.0, 2, "the ending clears the screen");
    EXPECT_TRUE(Locked());
}

TEST_F(FinalTest, RestartStopsTheSoundsClearsTheTaskAndLoadsTheSceneAgain) {
    const std::string story = R"(
      {"name": "Tasks", "id": "tasks", "components": [{"type": "TaskSystem"}]},
      {"name": "Ambient", "components": [{"type": "AmbientSoundController"}]},
      {"name": "Layered", "components": [{"type": "LayeredSoundController"}]})";
    WriteAsset("scenes.json", R"(["scenes/Ending.json"])");
    WriteAsset("scenes/Ending.json", FinalScene(1, {}, story));
    Engine::SceneManager scenes(world);
    ASSERT_TRUE(scenes.LoadSceneList());
    ASSERT_TRUE(Engine::SceneManager::LoadScene("Ending"));
    world.Step(kFrame);
    ASSERT_EQ(log.Count("[SceneManager] Scene activated: Ending"), 1);
    auto* ambient = AmbientSoundController::Instance();
    auto* layered = LayeredSoundController::Instance();
    auto* tasks = Brevmoor::UI::TaskSystem::Instance();
    ambient->StartAmbientSounds();
    layered->StartLayeredSounds();
    tasks->SetTask("Go into the study");

    // Called midway, it stops nothing itself: the load ends the old scene at the end of the frame.
    Tap({640, 360});
    // At 6 s the only line is about at its peak; the final screen would be due at 12 s.
    world.StepSeconds(6.0);
    auto* final = Get<FinalSequence>("final");
    ASSERT_TRUE(Engine::Registry::Call(*final, "RestartGame", {}));
    // Still before any step: the controls, the layered sounds and the task change within the call,
    // while the load waits for the next step.
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(layered->IsActive());
    EXPECT_FALSE(tasks->HasActiveTask());
    world.Step(kFrame);
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Ending"), 2);
    EXPECT_FALSE(Obj("final").activeSelf());
    EXPECT_EQ(AmbientSoundController::Instance(), ambient) << "the persistent controllers stay";
    // The ambient sound fades out instead of stopping at once, so it is given its whole fade and a
    // little more.
    world.StepSeconds(ambient->fadeDuration + 0.1);
    EXPECT_FALSE(ambient->IsPlaying());

    // The final screen's button does the same, through a tap.
    Tap({640, 360});
    ASSERT_GT(TimeWhen([&] { return Obj("finalScreen").activeSelf(); }), 0.0);
    ambient->StartAmbientSounds();
    // 60 is within the lowest 144 of the screen, on the Restart button. No step follows: the
    // frames run by the tap already carry the load through.
    Tap({640, 60});
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Ending"), 3);
    world.StepSeconds(ambient->fadeDuration + 0.1);
    EXPECT_FALSE(ambient->IsPlaying());
}

}  // namespace

namespace {

// The playground scene as shipped: each button starts its sequence; the hide runs on into the
// ending, whose Restart button loads the scene again.
class PlaygroundTest : public SequenceWorld {
protected:
    void SetUp() override {
        SequenceWorld::SetUp();
        Engine::AssetFolder::SetRoot(Tests::AssetsDir());
    }
    void TearDown() override {
        // The base gets back the root under its own folder before it tears down.
        Engine::AssetFolder::SetRoot((dir / "assets").string());
        SequenceWorld::TearDown();
    }
    // The buttons stand in a row: 0.1 gives x = 128, and the height is 0.945 * 720 = 680.4 for all
    // of them.
    static Engine::Vec2 Button(float anchorX) { return {anchorX * 1280.f, 0.945f * 720.f}; }
};

TEST_F(PlaygroundTest, ButtonsStartTheirSequencesAndTheEndingRestartsTheScene) {
    Engine::SceneManager scenes(world);
    ASSERT_TRUE(scenes.LoadSceneList());
    ASSERT_TRUE(Engine::SceneManager::LoadScene("SequencePlayground"));
    world.Step(kFrame);
    ASSERT_EQ(log.Count("[SceneManager] Scene activated: SequencePlayground"), 1);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), std::vector<std::string>{});
    auto* controller = Get<SimpleFPSController>("player");

    Tap(Button(0.1f));
    EXPECT_GT(TimeWhen([&] { return log.Contains("[Checkpoint] Активируется: checkpoint1"); }, 25.0), 0.0);
    EXPECT_TRUE(AmbientSoundController::Instance()->IsPlaying());
    for (const auto& [x, id] : {std::pair{0.26f, "dream"}, std::pair{0.58f, "meet"}}) {
        SCOPED_TRACE(id);
        Tap(Button(x));
        world.StepSeconds(0.1);
        EXPECT_TRUE(Obj(id).activeSelf());
        EXPECT_FALSE(controller->enabled());
        EXPECT_GT(TimeWhen([&] { return controller->enabled(); }, 12.0), 0.0);
    }
    // Left for last, since the ending it runs into keeps the controls locked.
    Tap(Button(0.42f));
    ASSERT_GT(TimeWhen([&] { return Obj("finalScreen").activeSelf(); }, 60.0), 0.0);
    EXPECT_FALSE(controller->enabled());
    Tap({640.f, 0.35f * 720.f});
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: SequencePlayground"), 2);
    EXPECT_FALSE(LayeredSoundController::Instance()->IsActive());
}

}  // namespace
