/*
 * Plays the intro in scenes assembled from JSON text and checks when each line is fully shown,
 * when the screen clears and when the story starts. LoadIntro writes the scene for a list of
 * lines; the timeline test then steps the world until the first checkpoint is logged, noting the
 * line peaks and any early sound on the way. Taps on a button beneath the overlay show whether the
 * black screen holds input back and later lets it go. The other tests cover localized lines and
 * the registered fields.
 */
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/IntroSequence.h"
#include "tests/game/SequenceScene.h"

using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::LayeredSoundController;
using namespace SequenceTest;

namespace {

// Activations are recognised by these log lines, so the text must match what Checkpoint writes,
// character for character.
const std::string kFirstCheckpoint = "[Checkpoint] Активируется: checkpoint1";
const std::string kButtonCheckpoint = "[Checkpoint] Активируется: tapped";

/// A button under the overlay (centre of the screen) activates a checkpoint of its own when tapped.
const std::string kButton = R"(
  {"name": "Button", "id": "button", "components": [
    {"type": "UiRect", "sizeDelta": [400, 200]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"ref": "tapped", "type": "Checkpoint", "call": "Activate"}]}]})";

// Only checkpoint1 is in the manager's chain. The "tapped" checkpoint stands outside it, so its
// log line can come only from the button.
const std::string kStory = R"(
  {"name": "Ambient", "components": [{"type": "AmbientSoundController"}]},
  {"name": "Layered", "components": [{"type": "LayeredSoundController"}]},
  {"name": "First", "id": "cp1", "components": [{"type": "Checkpoint", "checkpointId": "checkpoint1"}]},
  {"name": "Tapped", "id": "tapped", "components": [{"type": "Checkpoint", "checkpointId": "tapped"}]},
  {"name": "Chain", "components": [{"type": "CheckpointManager", "checkpoints": [{"ref": "cp1"}]}]})";

class IntroTest : public SequenceWorld {
protected:
    /// `lines` lists label ids, "" for an empty entry of textLines; the first `localized` labels
    /// carry a LocalizedText listed in localizedTextLines.
    void LoadIntro(const std::vector<std::string>& lines, bool overlay, int localized = 0) {
        // Three JSON lists grow in one pass. For {"l1", "", "l3"}, refs gets a reference, null and
        // a reference, labels gets two objects, and keys gets the first `localized` of those.
        std::string refs, labels, keys;
        int n = 0;
        for (const auto& id : lines) {
            refs +=
                std::string(refs.empty() ? "" : ",") + (id.empty() ? "null" : R"({"ref": ")" + id + "\"}");
            // An empty id has already taken its null slot in textLines; it makes no label and does
            // not count towards `localized`.
            if (id.empty()) continue;
            std::string label = Label(id, "Text of " + id);
            if (n++ < localized) {
                // The last ']' in the label's text closes its component list, so the extra
                // component is inserted just before it.
                label.insert(label.rfind(']'), R"(, {"type": "LocalizedText"})");
                keys += std::string(keys.empty() ? "" : ",") + R"({"ref": ")" + id + "\"}";
            }
            labels += (labels.empty() ? "" : ",") + label;
        }
        // The null after "texts" is deliberate: the sequence has to pass over an empty entry and
        // still deactivate the real one.
        std::string intro = R"({"name": "Intro", "id": "intro", "components": [{"type": "IntroSequence",
            "textLines": [)" +
                            refs + R"(], "localizedTextLines": [)" + keys + "]," +
                            (overlay ? R"("blackScreen": {"ref": "overlay"},)" : "") +
                            R"("childObjectsToDeactivate": [{"ref": "texts"}, null]}]})";
        std::string texts = R"({"name": "Texts", "id": "texts", "children": [)" + labels + "]}";
        // The button comes before the overlay among the canvas children, which puts the overlay on
        // top of it.
        Load(Scene({kStory, Canvas({kButton, overlay ? kOverlay : "", texts}), intro}));
    }
};

struct IntroCase {
    // Also used as the gtest parameter name, so it may hold no spaces or punctuation and must be
    // unique in its suite.
    const char* name;
    std::vector<std::string> lines;
    bool overlay;
    // Seconds of world time, with no entry for an empty line.
    std::vector<double> peaks;  // when each present line is fully shown
    double end;                 // the sounds and the first checkpoint
    int blocks;                 // fades and waits before the end
};
// Found by gtest through the argument's namespace; it makes a failure print the case name instead
// of the raw bytes of the struct.
void PrintTo(const IntroCase& c, std::ostream* os) {
    *os << c.name;
}

class IntroTimeline : public IntroTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(IntroTimeline, LinesOneAfterAnotherThenTheScreenClearsAndTheStoryStarts) {
    const IntroCase& c = GetParam();
    LoadIntro(c.lines, c.overlay);
    world.Step(kFrame);
    if (c.overlay) {
        // With no lines the two-second clearing begins at once, so one frame has already taken
        // kFrame / 2 off the alpha. With lines the screen stays black for now.
        EXPECT_FLOAT_EQ(Overlay().alpha, c.lines.empty() ? 1.f - kFrame / 2.f : 1.f);
        EXPECT_TRUE(Overlay().blocksInput);  // as the scene set it, while the intro plays
    }
    if (!c.lines.empty()) {
        EXPECT_FLOAT_EQ(Alpha(c.lines[0]), kFrame);  // the first step is taken in the first frame
    }
    // The same tap is made again at the end. With an overlay only the later one may reach the
    // button; without one this first tap already does.
    Tap({640, 360});
    EXPECT_EQ(log.Count(kButtonCheckpoint), c.overlay ? 0 : 1) << "the black screen takes the taps";

    std::vector<std::string> shown;
    std::vector<double> peaks;
    bool early = false;
    // The predicate also does the recording, since it runs as the world is stepped. A line stays
    // at full alpha for its whole hold, so it is noted only when it differs from the last one
    // noted.
    double end = TimeWhen([&] {
        for (const auto& id : c.lines)
            if (!id.empty() && Alpha(id) == 1.f && (shown.empty() || shown.back() != id)) {
                shown.push_back(id);
                peaks.push_back(world.time());
            }
        // Looked at only while the checkpoint is not yet logged, so the sounds may start in the
        // same frame as the checkpoint but no sooner.
        if (!log.Contains(kFirstCheckpoint))
            early = early || AmbientSoundController::Instance()->IsPlaying() ||
                    LayeredSoundController::Instance()->IsActive();
        return log.Contains(kFirstCheckpoint);
    });
    ExpectAt(end, c.end, c.blocks, "end of the intro");
    EXPECT_FALSE(early) << "the sounds started before the intro ended";
    EXPECT_TRUE(AmbientSoundController::Instance()->IsPlaying());
    EXPECT_TRUE(LayeredSoundController::Instance()->IsActive());
    EXPECT_FALSE(Obj("texts").activeSelf());

    std::vector<std::string> present;
    for (const auto& id : c.lines)
        if (!id.empty()) present.push_back(id);
    EXPECT_EQ(shown, present);
    ASSERT_EQ(peaks.size(), c.peaks.size());
    // Each full line before this one adds a hold, a fade out, a pause and the next fade in, hence
    // 1, 5 and 9 blocks for the three lines.
    for (size_t i = 0; i < peaks.size(); ++i)
        ExpectAt(peaks[i], c.peaks[i], 4 * static_cast<int>(i) + 1, "a line fully shown");

    if (c.overlay) {
        EXPECT_EQ(Overlay().alpha, 0.f);
        EXPECT_FALSE(Overlay().blocksInput) << "a clear overlay must let the taps through";
        EXPECT_FALSE(Overlay().interactable);
    }
    // Drops the first tap's record so that the count below covers the second tap alone.
    log.Clear();
    Tap({640, 360});
    EXPECT_EQ(log.Count(kButtonCheckpoint), c.overlay ? 1 : 0);  // without an overlay it was used already
}

// A line takes 1 s to fade in, 3 to hold and 1 to fade out, then 1 of pause unless it is the last
// entry. Three lines peak at 1, 7 and 13; the last is gone at 17 and the screen clears by 19. An
// empty middle entry costs only its pause: l1 is gone at 5, the two pauses end at 7 and l3 peaks
// at 8. An empty last entry adds nothing, but l2 still has its pause, so the end is 7 + 3 + 1 + 1
// + 2 = 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntroTimeline,
    ::testing::Values(
        IntroCase{"ThreeLines", {"l1", "l2", "l3"}, true, {1, 7, 13}, 19.0, 12},
        IntroCase{"MissingMiddleLineStillCostsItsPause", {"l1", "", "l3"}, true, {1, 8}, 14.0, 9},
        IntroCase{"MissingLastLineCostsNothing", {"l1", "l2", ""}, true, {1, 7}, 14.0, 9},
        IntroCase{"NoOverlayTheStoryFollowsTheLastLine", {"l1", "l2", "l3"}, false, {1, 7, 13}, 17.0, 11},
        IntroCase{"NoLinesTheScreenClearsFromTheFirstFrame", {}, true, {}, 2.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    int localized;                   // LocalizedText components, on l1, l2, ... in order
    std::vector<std::string> texts;  // of l1..l4 once the intro started
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class IntroKeys : public IntroTest, public ::testing::WithParamInterface<KeyCase> {};

// Two localized entries leave all the scene's own texts alone. Four replace the first three lines,
// and l4 keeps its text although it has a LocalizedText too.
TEST_P(IntroKeys, TheFirstThreeLinesTakeTheirKeysOnlyWhenThreeAreListed) {
    const KeyCase& c = GetParam();
    WriteAsset("Localization/en.json",
               R"({"intro": {"line1": "The storm.", "line2": "The house.", "line3": "Alone."}})");
    auto& lo = world.CreateObject("Localization");
    // The manager must have its language list before it is enabled, so its object is activated
    // last.
    lo.SetActive(false);
    auto* lm = lo.AddComponent<Brevmoor::Localization::LocalizationManager>();
    lm->supportedLanguages = {"en"};
    lo.SetActive(true);
    // The language file is read on a worker thread. Starting the intro before the data is in would
    // leave the lines without their translations.
    ASSERT_TRUE(StepUntil([&] { return lm->HasLanguageData("en"); }));

    LoadIntro({"l1", "l2", "l3", "l4"}, true, c.localized);
    world.Step(kFrame);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Get<Engine::TextLabel>("l" + std::to_string(i + 1))->GetText(), c.texts[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntroKeys,
    ::testing::Values(
        KeyCase{"TwoEntriesSetNoKey", 2, {"Text of l1", "Text of l2", "Text of l3", "Text of l4"}},
        KeyCase{"FourEntriesSetOnlyTheFirstThree", 4, {"The storm.", "The house.", "Alone.", "Text of l4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene sets neither duration, so the 3 and 2 seconds read here are the component's defaults,
// on which the times in the timeline cases depend.
TEST_F(IntroTest, RegisteredForScenesAndDump) {
    LoadIntro({"l1"}, true);
    world.Step(kFrame);
    auto dump = Engine::Registry::Dump(*Get<Brevmoor::UI::IntroSequence>("intro"));
    EXPECT_EQ(dump["textHoldDuration"], 3.f);
    EXPECT_EQ(dump["screenFadeOutDuration"], 2.f);
    EXPECT_EQ(dump["textLines"].size(), 1u);
    EXPECT_EQ(dump["state"]["currentLineIndex"], 0);
}

}  // namespace
