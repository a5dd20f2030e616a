/*
 * Checks the task line on the screen: setting or completing a task changes the stored state, the
 * label and the group's visibility in the same call. The fixture creates the display and keeps its
 * group and label, which the tests compare with what TaskSystem reports. The first display created
 * stays the shared instance, and a later one is removed. No frames are stepped here, so a change
 * that waited for an update would fail.
 */
#include <string>

#include "tests/game/StoryScene.h"

using Brevmoor::UI::TaskSystem;

namespace {

class TaskSystemTest : public StoryTest::StoryScene {
protected:
    // Visibility is all or nothing: alpha is exactly 0 or 1, and both input flags go with it.
    void ExpectShown(bool shown, const std::string& text) {
        EXPECT_FLOAT_EQ(taskGroup->alpha, shown ? 1.f : 0.f);
        EXPECT_EQ(taskGroup->blocksInput, shown);
        EXPECT_EQ(taskGroup->interactable, shown);
        EXPECT_EQ(taskLabel->GetText(), text);
    }
};

TEST_F(TaskSystemTest, StartsHiddenAndFollowsEachOperationAtOnce) {
    auto* tasks = CreateTaskSystem();
    taskLabel->SetText("authored");
    ExpectShown(false, "authored");  // created before the label text was authored here
    tasks->CompleteTask();           // nothing active: refreshed all the same
    ExpectShown(false, "");

    struct Step {
        const char* op;
        const char* arg;
        bool active;
        const char* shown;
    };
    // Whether a task is active is kept apart from its text, as the first row shows: active with an
    // empty string. The last row completes twice to show that a repeat changes nothing.
    const Step steps[] = {
        {"set", "", true, ""},  // an empty task is still a task
        {"set", "Find the flashlight", true, "Find the flashlight"},
        {"set", "Close the window", true, "Close the window"},  // replaced, never completed between
        {"complete", "", false, ""},
        {"complete", "", false, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " " + s.arg);
        if (std::string(s.op) == "set")
            tasks->SetTask(s.arg);
        else
            tasks->CompleteTask();
        EXPECT_EQ(tasks->HasActiveTask(), s.active);
        ExpectShown(s.active, s.shown);
    }
}

TEST_F(TaskSystemTest, SecondDisplayLeavesTheFirstInCharge) {
    auto* first = CreateTaskSystem();
    auto* firstGroup = taskGroup;
    auto* firstLabel = taskLabel;
    first->SetTask("Find the flashlight");
    // The display moves itself out of the scene it was created in.
    EXPECT_EQ(first->object().scene().name(), "Persistent");

    auto& later = world.CreateObject("Later task line");
    later.AddComponent<Engine::FadeGroup>();
    // The second component destroys its own object while being added, so the returned pointer is
    // not kept.
    later.AddComponent<TaskSystem>();
    EXPECT_TRUE(later.destroyed());
    EXPECT_EQ(TaskSystem::Instance(), first);
    EXPECT_EQ(first->fadeGroup.get(), firstGroup);
    EXPECT_EQ(first->taskText.get(), firstLabel);
    EXPECT_EQ(first->CurrentTask(), "Find the flashlight");

    world.Destroy(first->object());
    // Destroying the owner clears the shared pointer, so callers must expect null from Instance.
    EXPECT_EQ(TaskSystem::Instance(), nullptr);
}

TEST_F(TaskSystemTest, MissingLabelOrGroupIsSkipped) {
    auto& o = world.CreateObject("Bare");
    auto* tasks = o.AddComponent<TaskSystem>();
    tasks->SetTask("Go into the study");
    EXPECT_TRUE(tasks->HasActiveTask());
    // A missing label or group is a valid setup, so it must not log anything either.
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
