/*
 * Checks what picking an item up sets off: a linked object shown, the active task completed, a
 * checkpoint activated, a sound played and the item's own object switched off. The task tests run
 * in a StoryRig, whose checkpoint sets a new task at once, so the order of completion and
 * activation shows in which task is left. The sound test steps a world on the silent audio backend
 * and counts the one-shots still playing.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "game/Interaction/PickupItem.h"
#include "tests/game/Interaction/InteractionFixture.h"

using namespace InteractionTest;

namespace {

const std::string kActivating = "[Checkpoint] Активируется: ";

// A mono clip at 8000 samples per second, so its length follows from the sample count: Clip(0.5)
// holds 4000 samples.
Engine::AudioClipPtr Clip(double seconds) {
    return std::make_shared<Engine::AudioClip>(
        "thud", 1, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 1000));
}

// Were the checkpoint activated first, the completion would clear "Task of next" and HasActiveTask
// would be false. The run without a task shows that the checkpoint does not depend on there being
// one to complete.
TEST(PickupItemTest, CompletesTheTaskBeforeActivatingItsCheckpointThenGoes) {
    for (bool hadTask : {true, false}) {
        SCOPED_TRACE(hadTask ? "with an active task" : "with no active task");
        StoryRig rig;
        auto& shown = rig.world.CreateObject("Flashlight in hand");
        shown.SetActive(false);
        auto& o = rig.world.CreateObject("Flashlight");
        auto* item = o.AddComponent<PickupItem>();
        item->objectToActivate = &shown;
        item->checkpointToActivate = rig.next;
        if (hadTask) rig.tasks->SetTask("Find the flashlight");

        item->Interact(nullptr);
        EXPECT_TRUE(shown.activeSelf());
        EXPECT_EQ(rig.log.Count(kActivating + "next"), 1);
        // The checkpoint's own task came after the completion, so it survives.
        EXPECT_TRUE(rig.tasks->HasActiveTask());
        EXPECT_EQ(rig.tasks->CurrentTask(), "Task of next");
        EXPECT_FALSE(o.activeSelf());
        EXPECT_EQ(item->Prompt(), "Pick Up");
    }
}

TEST(PickupItemTest, WithNothingConfiguredItOnlyGoes) {
    Engine::World w;
    auto& o = w.CreateObject("Pebble");
    o.AddComponent<PickupItem>()->Interact(nullptr);
    EXPECT_FALSE(o.activeSelf());
}

// An item switches off its own object, and a child source goes inactive with it, so a sound tied
// to either could stop early. The three sources cover both of these and one that stays active.
TEST(PickupItemTest, TheSoundPlaysToItsEndWhicheverSourceItUses) {
    enum class Source { ItemsOwn, ItemsChild, Elsewhere };
    struct Case {
        const char* name;
        Source source;
    };
    const Case cases[] = {
        {"the item's own source (the default)", Source::ItemsOwn},
        {"a source below the item", Source::ItemsChild},
        {"a source on another object", Source::Elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Audio::UseSilentBackend();
        {
            // The inner scope destroys the world and its sources before Audio::Shutdown runs.
            Engine::World w;
            auto& o = w.CreateObject("Key");
            o.SetActive(false);
            Engine::AudioSource* source = nullptr;
            if (c.source == Source::ItemsOwn)
                source = o.AddComponent<Engine::AudioSource>();
            else if (c.source == Source::ItemsChild)
                source = w.CreateObject("Jingle", &o.transform()).AddComponent<Engine::AudioSource>();
            else
                source = w.CreateObject("Pocket").AddComponent<Engine::AudioSource>();
            auto* item = o.AddComponent<PickupItem>();
            // For ItemsOwn the field stays unset, and the assertion after activation checks that
            // the item found the source on its own object.
            if (c.source != Source::ItemsOwn) item->audioSource = source;
            item->pickupSound = Clip(0.5);
            o.SetActive(true);
            ASSERT_EQ(item->audioSource.get(), source);
            w.Step(kStep);

            item->Interact(nullptr);
            Frames(w, 10);  // 0.2 s: the item is off, the sound goes on
            // The one-shot may belong to the source or to none (nullptr), depending on the case;
            // the sum accepts either but still demands exactly one.
            EXPECT_EQ(Engine::Audio::OneShotCount(nullptr) + Engine::Audio::OneShotCount(source), 1);
            // 30 frames in all make 0.6 s, past the clip's 0.5 s.
            Frames(w, 20);  // past its end
            EXPECT_EQ(Engine::Audio::OneShotCount(nullptr) + Engine::Audio::OneShotCount(source), 0);
        }
        Engine::Audio::Shutdown();
    }
}

TEST(PickupItemTest, RegisteredForScenes) {
    auto made = Engine::Registry::Create("PickupItem");
    ASSERT_NE(dynamic_cast<PickupItem*>(made.get()), nullptr);
    auto dump = Engine::Registry::Dump(*made);
    EXPECT_EQ(dump["promptText"], "Pick Up");
    EXPECT_EQ(dump["volume"], 1.f);
    EXPECT_TRUE(dump["pickupSound"].is_null());
}

}  // namespace
