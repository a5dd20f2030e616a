#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/scene/SceneFile.h"
#include "game/Gameplay/CheckpointManager.h"
#include "game/Localization/LocalizationData.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/TestPaths.h"
#include "tests/game/StoryScene.h"

using Brevmoor::Gameplay::Checkpoint;
using Brevmoor::Gameplay::CheckpointManager;
using Brevmoor::Localization::LocalizationManager;
using StoryTest::kFrame;

namespace {

// Leaves out the id, so log.Count with this text counts activations of whichever checkpoint.
const std::string kActivating = "[Checkpoint] Активируется: ";

class CheckpointTest : public StoryTest::StoryScene {
protected:
    Brevmoor::UI::TaskSystem* tasks = nullptr;
    // A test that doesn't call this runs its checkpoints without displays, and a checkpoint with a
    // task then completes inside Activate.
    void CreateDisplays() {
        tasks = CreateTaskSystem();
        CreateMonologue();
    }
    // The result of GetComponent is used unchecked, so the checkpoint's object must carry a
    // collider.
    bool TriggerColliderEnabled(Checkpoint* cp) {
        return cp->object().GetComponent<Engine::Collider>()->enabled();
    }
};

TEST_F(CheckpointTest, TaskComesAfterTheFixedWaitAndTheNextOneStartsInTheSameFrame) {
    CreateDisplays();
    auto* first = CreateCheckpoint("checkpoint1", true, "Thunder again.");
    auto* second = CreateCheckpoint("checkpoint2", true, "The wind.");
    first->nextCheckpoint = second;
    world.Step(kFrame);
    // A checkpoint that hasn't been activated has its trigger off, collider included; Activate
    // below switches the collider on.
    EXPECT_FALSE(first->IsTriggerEnabled());
    EXPECT_FALSE(TriggerColliderEnabled(first));

    first->Activate();
    const double start = world.time();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{kActivating + "checkpoint1"}));
    EXPECT_EQ(monologueLabel->GetText(), "Thunder again.");
    EXPECT_TRUE(TriggerColliderEnabled(first));
    first->Activate();  // a second call does nothing and says nothing
    EXPECT_EQ(log.Messages().size(), 1u);

    // Each pass checks, before stepping, that no second activation has been logged. The loop ends
    // after the step that set the task, so finding checkpoint2 in the log right afterwards proves
    // that both happened in that one step. The 5 s limit keeps a task that never comes from
    // hanging the test.
    while (!tasks->HasActiveTask()) {
        ASSERT_EQ(log.Count(kActivating), 1) << "the next checkpoint started before the task";
        ASSERT_LT(world.time() - start, 5.0);
        world.Step(kFrame);
    }
    // The 1e-4 allows for rounding in the summed frame times; the upper bound lets the wait
    // overrun by less than one frame.
    EXPECT_GE(world.time() - start, Checkpoint::kMonologueWaitSeconds - 1e-4);
    EXPECT_LT(world.time() - start, Checkpoint::kMonologueWaitSeconds + kFrame);
    EXPECT_EQ(log.Messages().back(), kActivating + "checkpoint2");
    EXPECT_EQ(taskLabel->GetText(), "Task of checkpoint1");
    EXPECT_EQ(monologueLabel->GetText(), "The wind.");
    EXPECT_FALSE(first->IsCompleted());  // stays in its task state

    // The second one's task replaces the first's 4.2 s later; it is the last, so it waits.
    world.StepSeconds(Checkpoint::kMonologueWaitSeconds + 0.05, kFrame);
    EXPECT_EQ(taskLabel->GetText(), "Task of checkpoint2");
    // Passing frames don't complete the last checkpoint; its task has to end first.
    world.StepFrames(10);
    EXPECT_FALSE(second->IsCompleted());
    // Both checkpoints share one task display and second's task has replaced first's, so ending it
    // completes second alone.
    tasks->CompleteTask();
    world.Step(kFrame);
    EXPECT_TRUE(second->IsCompleted());
    EXPECT_FALSE(first->IsCompleted());
}

TEST_F(CheckpointTest, LastCheckpointCompletesInTheFrameItsTaskEndsDuringTheFrame) {
    CreateDisplays();
    auto* cp = CreateCheckpoint("checkpoint1", true, "");
    // Set before the first step, since that frame is when the flag is acted on.
    cp->autoActivateOnStart = true;
    world.Step(kFrame);
    ASSERT_TRUE(tasks->HasActiveTask());  // no monologue text: the task at once
    // A pickup completing the task from a trigger or a frame hook: seen in the same frame.
    struct Completer : Engine::Component {
        // Must be set before the next step, because onFrame uses it unchecked.
        Brevmoor::UI::TaskSystem* tasks = nullptr;
        void onFrame() override { tasks->CompleteTask(); }
    };
    world.StepFrames(3);
    EXPECT_FALSE(cp->IsCompleted());
    world.CreateObject("Pickup").AddComponent<Completer>()->tasks = tasks;
    // This one step has to cover both the Completer's onFrame and the checkpoint noticing that its
    // task is gone.
    world.Step(kFrame);
    EXPECT_TRUE(cp->IsCompleted());
}

TEST_F(CheckpointTest, TriggerOnlySuccessorIsArmedAndFiredByThePlayer) {
    CreateDisplays();
    auto* first = CreateCheckpoint("checkpoint1", true);
    auto* second = CreateCheckpoint("checkpoint2", true, "Someone knocked.");
    second->showMonologueOnTriggerOnly = true;
    first->nextCheckpoint = second;
    world.Step(kFrame);
    first->Activate();
    world.StepSeconds(Checkpoint::kMonologueWaitSeconds + 0.05, kFrame);
    ASSERT_TRUE(tasks->HasActiveTask());
    // Setting first's task has activated second, but in trigger-only mode activation just arms the
    // trigger and holds the monologue back.
    EXPECT_TRUE(second->IsUsed());
    EXPECT_TRUE(second->IsTriggerEnabled());
    EXPECT_TRUE(TriggerColliderEnabled(second));
    EXPECT_EQ(monologueLabel->GetText(), "A line.");  // its own monologue waits for the player

    // A stranger leaves the predecessor's task standing. The player's entry completes it and
    // starts second's own monologue and wait.
    second->onZoneEnter(Stranger());
    EXPECT_TRUE(tasks->HasActiveTask());
    second->onZoneEnter(Player());
    EXPECT_FALSE(tasks->HasActiveTask());  // the predecessor's task is done
    EXPECT_EQ(monologueLabel->GetText(), "Someone knocked.");
    world.StepSeconds(Checkpoint::kMonologueWaitSeconds + 0.05, kFrame);
    EXPECT_EQ(taskLabel->GetText(), "Task of checkpoint2");

    // Leaving disarms it; coming back does nothing.
    second->onZoneExit(Player());
    EXPECT_FALSE(second->IsTriggerEnabled());
    EXPECT_FALSE(TriggerColliderEnabled(second));
    // The earlier entry completed the task then running, so a re-entry that still counted would
    // end checkpoint2's task here.
    second->onZoneEnter(Player());
    EXPECT_TRUE(tasks->HasActiveTask());
}

TEST_F(CheckpointTest, MissingDisplaysAndEmptyTexts) {
    struct Case {
        const char* name;
        bool monologueUi, taskUi;
        const char* monologue;
        bool completedAtOnce;  // no wait: completes (no task display) or sets its task in the call
    };
    // In the first two rows a task is set and checkpoint a stays incomplete. In the last there is
    // no task display, so a completes although hasTask is true.
    const Case cases[] = {
        {"no monologue display", false, true, "A line.", false},
        {"empty monologue", true, true, "", false},
        {"no task display", false, false, "A line.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, so the displays of one row can't be found by the
        // checkpoints of the next.
        Engine::World caseWorld;
        Engine::Log::SetEchoToStderr(false);
        auto& w = caseWorld;
        Brevmoor::UI::TaskSystem* t = nullptr;
        if (c.taskUi) t = w.CreateObject("Tasks").AddComponent<Brevmoor::UI::TaskSystem>();
        if (c.monologueUi) w.CreateObject("Monologue").AddComponent<Brevmoor::UI::MonologueUI>();
        auto* a = w.CreateObject("a").AddComponent<Checkpoint>();
        auto* b = w.CreateObject("b").AddComponent<Checkpoint>();
        a->hasTask = true;
        a->monologueText = c.monologue;
        a->nextCheckpoint = b;
        b->checkpointId = "b";
        b->hasTask = true;
        w.Step(kFrame);
        // Drops whatever the setup and the first frame logged, so the count of 2 below is a's
        // activation plus b's.
        log.Clear();
        a->Activate();
        // The monologue step is skipped: the task (or the completion) and the next one follow at once.
        EXPECT_EQ(a->IsCompleted(), c.completedAtOnce);
        if (t) {
            EXPECT_TRUE(t->HasActiveTask());
        }
        EXPECT_TRUE(b->IsUsed());
        EXPECT_EQ(log.Count(kActivating), 2);
    }
}

TEST_F(CheckpointTest, CompletedCheckpointIgnoresActivationAndThePlayer) {
    CreateDisplays();
    auto* cp = CreateCheckpoint("checkpoint1", false);
    world.Step(kFrame);
    // Completed without having been activated, so IsUsed staying false shows that neither call
    // below got through.
    cp->MarkAsCompleted();
    cp->Activate();
    cp->onZoneEnter(Player());
    EXPECT_FALSE(cp->IsUsed());
    EXPECT_EQ(log.Count(kActivating), 0);
}

TEST_F(CheckpointTest, TextsComeFromTheLanguageFilesAndKeepTheirWordingOnScreen) {
    WriteAsset(
        "Localization/en.json",
        R"({"checkpoints": {"checkpoint1": {"monologue": "Thunder again.", "task": "Find the flashlight"},
                                   "checkpoint2": {"monologue": "", "task": "Close the window"}}})");
    WriteAsset("Localization/ru.json",
               R"({"checkpoints": {"checkpoint1": {"monologue": "Снова гром.", "task": "Найти фонарик"}}})");
    auto& lo = world.CreateObject("Localization");
    lo.SetActive(false);
    auto* lm = lo.AddComponent<LocalizationManager>();
    lm->supportedLanguages = {"en", "ru"};
    lo.SetActive(true);
    // Both files have to be in before the checkpoints' first frame, which picks up the texts
    // checked below.
    ASSERT_TRUE(StepUntil([&] { return lm->HasLanguageData("en") && lm->HasLanguageData("ru"); }));
    CreateDisplays();
    auto* one = CreateCheckpoint("checkpoint1", true, "configured");
    auto* two = CreateCheckpoint("checkpoint2", true, "configured");
    // Shares the id checkpoint1 but has no task, so the file's task text must not replace its own.
    auto* noTask = CreateCheckpoint("checkpoint1", false, "configured");
    noTask->taskText = "kept";
    world.Step(kFrame);
    EXPECT_EQ(one->monologueText, "Thunder again.");
    EXPECT_EQ(one->taskText, "Find the flashlight");
    EXPECT_EQ(two->monologueText, "");  // empty in the file: the monologue will be skipped
    EXPECT_EQ(noTask->taskText, "kept");

    one->Activate();
    // The change reaches the checkpoint's fields inside this call, with no frame stepped, while
    // the label keeps the line it was given.
    lm->SetLanguage("ru");
    EXPECT_EQ(one->monologueText, "Снова гром.");
    EXPECT_EQ(monologueLabel->GetText(), "Thunder again.");  // already on screen
    EXPECT_EQ(two->taskText, "Close the window");            // no Russian text: kept

    lm->SetLanguage("de");  // no record: the keys come back, the texts stay
    EXPECT_EQ(one->monologueText, "Снова гром.");

    // The empty text from the file counts, not the configured one, so there is no wait and the
    // task is set inside this call.
    two->Activate();
    EXPECT_TRUE(tasks->HasActiveTask());  // skipped its empty monologue
}

// A checkpoint's first frame can come before the language files are in (a scene started by
// itself creates the manager with it): the text shown at activation is the file's, not the scene's.
TEST_F(CheckpointTest, FilesArrivingAfterTheFirstFrameGiveTheTextsAtActivation) {
    WriteAsset("Localization/ru.json",
               R"({"checkpoints": {"checkpoint1": {"monologue": "Снова гром.", "task": "Найти фонарик"}}})");
    // Stored before the manager starts, so the Russian texts are used without a SetLanguage call.
    Engine::Preferences::SetString(LocalizationManager::kLanguageKey, "ru");
    auto& lo = world.CreateObject("Localization");
    lo.SetActive(false);
    auto* lm = lo.AddComponent<LocalizationManager>();
    lm->supportedLanguages = {"ru"};
    CreateDisplays();
    auto* cp = CreateCheckpoint("checkpoint1", true, "configured");
    lo.SetActive(true);
    world.Step(kFrame);  // the checkpoint's first frame comes before any file is read
    EXPECT_EQ(cp->monologueText, "configured");
    ASSERT_TRUE(StepUntil([&] { return lm->HasLanguageData("ru"); }));

    cp->Activate();
    EXPECT_EQ(monologueLabel->GetText(), "Снова гром.");
    // Capped at 300 frames, so a task that never comes ends in a failed label check and not in an
    // endless loop.
    for (int i = 0; i < 300 && !tasks->HasActiveTask(); ++i)
        world.Step(kFrame);
    EXPECT_EQ(taskLabel->GetText(), "Найти фонарик");
}

TEST_F(CheckpointTest, ManagerActivatesCompletesAndSkipsEmptyEntries) {
    CreateDisplays();
    auto& mo = world.CreateObject("Checkpoints");
    auto* manager = mo.AddComponent<CheckpointManager>();
    auto* a = CreateCheckpoint("a", true);
    auto* b = CreateCheckpoint("b", true);
    auto& gone = world.CreateObject("gone");
    auto* destroyed = gone.AddComponent<Checkpoint>();
    // Valid indexes are 0 to 3: a live checkpoint, a null, another live one, and one whose object
    // is destroyed next. Entries 1 and 3 both count as empty.
    manager->checkpoints = {a, nullptr, b, destroyed};
    world.Destroy(gone);
    world.Step(kFrame);

    // Indexes outside the list are ignored without a warning: the warning list compared further
    // down holds just the line for entry 1.
    for (int index : {-1, 4, 99})
        manager->ActivateCheckpoint(index);
    manager->CompleteCheckpoint(4);
    EXPECT_EQ(log.Count(kActivating), 0);
    EXPECT_EQ(manager->currentCheckpointIndex, 0);

    manager->ActivateCheckpoint(1);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{"[CheckpointManager] Empty checkpoint entry at index 1"}));
    // A failed activation leaves the index where it was.
    EXPECT_EQ(manager->currentCheckpointIndex, 0);

    // Completing entry 0 activates the empty entry 1 (a warning); completing it goes on to 2.
    manager->CompleteCheckpoint(0);
    EXPECT_TRUE(a->IsCompleted());
    // There is nothing to complete at entry 1, yet the chain still moves past it, so a gap doesn't
    // cut off the checkpoints behind it.
    manager->CompleteCheckpoint(1);
    EXPECT_TRUE(b->IsUsed());
    EXPECT_EQ(manager->currentCheckpointIndex, 2);
    manager->CompleteCheckpoint(3);  // the last, and destroyed: a warning, nothing activated
    EXPECT_EQ(log.Count("[CheckpointManager] Empty checkpoint entry at index 3"), 1);

    // With two entries index 1 is the last, so completing it has no successor to activate.
    manager->checkpoints = {a, b};
    log.Clear();
    manager->CompleteCheckpoint(1);  // the last index: completed, nothing activated
    EXPECT_TRUE(b->IsCompleted());
    EXPECT_EQ(log.Count(kActivating), 0);
}

TEST_F(CheckpointTest, RegisteredForScenesWithItsState) {
    auto* cp = CreateCheckpoint("checkpoint3", true);
    world.Step(kFrame);
    ASSERT_TRUE(Engine::Registry::Call(*cp, "Activate", {}));
    // The runtime flags sit under "state" in the dump, apart from configured fields such as
    // checkpointId.
    auto dump = Engine::Registry::Dump(*cp);
    EXPECT_EQ(dump["checkpointId"], "checkpoint3");
    EXPECT_EQ(dump["state"]["used"], true);
    EXPECT_EQ(dump["state"]["completed"], true);  // no displays: done at once
    auto made = Engine::Registry::Create("CheckpointManager");
    EXPECT_NE(dynamic_cast<CheckpointManager*>(made.get()), nullptr);
}

}  // namespace

namespace {

TEST_F(CheckpointTest, ChainBuiltFromASceneFile) {
    // The refs name objects by id. The first checkpoint points ahead to cp2, which comes later in
    // the text, so a ref can't depend on its target having been built already.
    const char* scene = R"({"objects": [
      {"name": "Tasks", "id": "tasks", "components": [
        {"type": "FadeGroup"}, {"type": "RichTextLabel"},
        {"type": "TaskSystem", "taskText": {"ref": "tasks"}}]},
      {"name": "Monologue", "id": "mono", "components": [
        {"type": "FadeGroup"}, {"type": "RichTextLabel"},
        {"type": "MonologueUI", "textField": {"ref": "mono"}, "holdDuration": 2}]},
      {"name": "Door", "id": "door", "active": false},
      {"name": "Hall", "id": "cp1", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "Checkpoint", "checkpointId": "checkpoint1", "monologueText": "Thunder again.",
         "hasTask": true, "taskText": "Find the flashlight", "objectToActivate": {"ref": "door"},
         "nextCheckpoint": {"ref": "cp2"}}]},
      {"name": "Stairs", "id": "cp2", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "Checkpoint", "checkpointId": "checkpoint2", "showMonologueOnTriggerOnly": true}]},
      {"name": "Chain", "id": "chain", "components": [
        {"type": "CheckpointManager", "checkpoints": [{"ref": "cp1"}, {"ref": "cp2"}]}]}
    ]})";
    auto result = Engine::BuildSceneFromText(world, scene, "Story.json", "Story", 0);
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
    world.SetActiveScene(*result.scene);
    world.ActivateScene(*result.scene);
    // Gives the components their first frame before the chain is started.
    world.Step(kFrame);
    auto* chain = world.FindFirst<CheckpointManager>();
    ASSERT_NE(chain, nullptr);
    // Starts the first checkpoint; the second follows through nextCheckpoint once the first one's
    // task is set. The door is switched on within this call, before any wait.
    ASSERT_TRUE(Engine::Registry::Call(*chain, "ActivateCheckpoint", 0LL));
    EXPECT_TRUE(world.FindByIdOrPath("door")->activeSelf());
    EXPECT_EQ(world.FindByIdOrPath("mono")->GetComponent<Engine::RichTextLabel>()->GetText(),
              "Thunder again.");
    world.StepSeconds(Checkpoint::kMonologueWaitSeconds + 0.05, kFrame);
    EXPECT_EQ(world.FindByIdOrPath("tasks")->GetComponent<Engine::RichTextLabel>()->GetText(),
              "Find the flashlight");
    // One line for each checkpoint. The second is trigger-only, so it ends up used and armed,
    // waiting for the player.
    EXPECT_EQ(log.Count(kActivating), 2);
    auto dump = Engine::Registry::Dump(*world.FindByIdOrPath("cp2")->GetComponent<Checkpoint>());
    EXPECT_EQ(dump["state"]["used"], true);
    EXPECT_EQ(dump["state"]["triggerEnabled"], true);
}

// What a checkpoint shows when no language file can be read is written beside it in the Game
// scene: the English file's texts, kept in step by hand.
TEST(ShippedCheckpoints, CarryTheEnglishTextsAsTheirOwn) {
    Engine::Log::SetEchoToStderr(false);
    const std::string oldRoot = Engine::AssetFolder::Root();
    Engine::AssetFolder::SetRoot(Tests::AssetsDir());
    Engine::World world;
    auto scene = Engine::AssetFolder::ReadText("scenes/Game.json", Engine::FileLimits::kScene);
    auto en = Engine::AssetFolder::ReadText("Localization/en.json", Engine::FileLimits::kLanguageFile);
    ASSERT_TRUE(scene && en);
    auto result = Engine::BuildSceneFromText(world, *scene, "scenes/Game.json", "Game", 2);
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
    auto parsed = Brevmoor::Localization::ParseLocalizationData(*en);
    ASSERT_TRUE(parsed.data) << parsed.error;
    const auto texts = parsed.data->ToDictionary();
    int checked = 0;
    for (Engine::SceneObject* root : result.scene->roots())
        for (Checkpoint* cp : root->GetComponentsInChildren<Checkpoint>(true)) {
            const std::string key = "checkpoints." + cp->checkpointId;
            ASSERT_TRUE(texts.count(key + ".monologue")) << cp->checkpointId << " has no texts in en.json";
            EXPECT_EQ(cp->monologueText, texts.at(key + ".monologue")) << cp->checkpointId;
            EXPECT_EQ(cp->taskText, texts.at(key + ".task")) << cp->checkpointId;
            ++checked;
        }
    EXPECT_GE(checked, 7);
    Engine::AssetFolder::SetRoot(oldRoot);
    Engine::Log::SetEchoToStderr(true);
}

}  // namespace
