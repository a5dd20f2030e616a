#include <string>

#include "engine/core/Log.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/UI/InteractPromptUI.h"
#include "tests/game/Interaction/InteractionFixture.h"

using Brevmoor::UI::InteractPromptUI;
using InteractionTest::PlayerInteractor;
using InteractionTest::Probe;

namespace {

/// An interactor with no collector (so nothing but the test changes its target) and a prompt.
struct PromptRig {
    Engine::World world;
    PlayerInteractor* interactor = nullptr;
    // These point into the world, which owns the objects. group and label stay null when the rig
    // is built without them.
    Engine::SceneObject* promptObject = nullptr;
    Engine::FadeGroup* group = nullptr;
    Engine::TextLabel* label = nullptr;
    InteractPromptUI* prompt = nullptr;
    Probe* key = nullptr;

    PromptRig(bool withGroup, bool withLabel, bool active = true) {
        Engine::Log::SetEchoToStderr(false);
        interactor = world.CreateObject("Player").AddComponent<PlayerInteractor>();
        key = world.CreateObject("Key").AddComponent<Probe>();
        key->promptText = "Pick up the key";
        promptObject = &world.CreateObject("Prompt");
        // Kept inactive while the fields are set, because enabling the prompt is what makes it
        // look for the interactor. With active false it has never been enabled when the
        // constructor ends.
        promptObject->SetActive(false);
        if (withGroup) group = promptObject->AddComponent<Engine::FadeGroup>();
        if (withLabel) label = promptObject->AddComponent<Engine::TextLabel>();
        prompt = promptObject->AddComponent<InteractPromptUI>();
        prompt->fadeGroup = group;
        prompt->promptText = label;
        // The prompt starts out clear, so a later alpha of 1 shows that it reacted.
        if (group) group->SetAlpha(0.f);
        promptObject->SetActive(active);
    }
};

TEST(InteractPromptUITest, ShowsTheTargetsPromptAndHidesWithoutOne) {
    struct Case {
        const char* name;
        bool group, label;
    };
    // The prompt must work with either piece absent, so the checks below are made only for the
    // pieces that exist.
    const Case cases[] = {
        {"group and label", true, true}, {"label only", false, true}, {"group only", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRig rig(c.group, c.label);
        EXPECT_EQ(rig.prompt->interactor.get(), rig.interactor);  // found by scene search
        rig.interactor->HandleCollectorTargetChanged(rig.key);
        if (rig.group) {
            EXPECT_EQ(rig.group->alpha, 1.f);
            EXPECT_TRUE(rig.group->interactable);
            EXPECT_TRUE(rig.group->blocksInput);
        }
        if (rig.label) {
            EXPECT_EQ(rig.label->GetText(), "Pick up the key");
        }

        // Hiding has to release input as well as clear the group, and it empties the label so that
        // no old text is left for the next showing.
        rig.interactor->HandleCollectorTargetChanged(nullptr);  // hidden in the same call
        if (rig.group) {
            EXPECT_EQ(rig.group->alpha, 0.f);
            EXPECT_FALSE(rig.group->interactable);
            EXPECT_FALSE(rig.group->blocksInput);
        }
        if (rig.label) {
            EXPECT_EQ(rig.label->GetText(), "");
        }
    }
}

// Unlike the action button, the prompt does not look up the current target when enabled. It stays
// clear after SetActive(true) although a target is set, and only the next change, to the door,
// brings it up.
TEST(InteractPromptUITest, FollowsOnlyChangesMadeWhileItIsEnabled) {
    PromptRig rig(true, true, false);
    rig.interactor->HandleCollectorTargetChanged(rig.key);
    rig.promptObject->SetActive(true);  // a target exists, but no change has been seen
    rig.world.Step(1.f / 60);
    EXPECT_EQ(rig.group->alpha, 0.f);
    EXPECT_EQ(rig.label->GetText(), "");

    auto* other = rig.world.CreateObject("Door").AddComponent<Probe>();
    rig.interactor->HandleCollectorTargetChanged(other);
    EXPECT_EQ(rig.group->alpha, 1.f);
    // This Probe was given no promptText, so its default text is expected.
    EXPECT_EQ(rig.label->GetText(), "Probe");

    // Switching the object off does not clear the group either, so the alpha of 1 below is simply
    // the last value left.
    rig.promptObject->SetActive(false);
    rig.interactor->HandleCollectorTargetChanged(nullptr);
    EXPECT_EQ(rig.group->alpha, 1.f);  // unsubscribed while off
}

// A target's prompt changes with its state (a door opened) and the language: the prompt follows
// it from the next frame, and a target gone hides nothing until the interactor says so.
TEST(InteractPromptUITest, FollowsTheTargetsPromptAsItChanges) {
    PromptRig rig(true, true);
    rig.interactor->HandleCollectorTargetChanged(rig.key);
    rig.key->promptText = "Close";
    EXPECT_EQ(rig.label->GetText(), "Pick up the key");
    rig.world.Step(1.f / 60);
    EXPECT_EQ(rig.label->GetText(), "Close");
    rig.world.Destroy(rig.key->object());
    rig.world.Step(1.f / 60);
    EXPECT_EQ(rig.label->GetText(), "Close");
    EXPECT_EQ(rig.group->alpha, 1.f);
}

}  // namespace
