/*
 * Checks what using a place spot does: it shows the placed object, completes the active task, then
 * activates a checkpoint whose own task must survive. By default the spot then switches itself
 * off, and its sound has to outlive that; with disableAfterPlace false it stays and can be used
 * again.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/Interaction/PlaceSpot.h"
#include "tests/game/Interaction/InteractionFixture.h"

using namespace InteractionTest;

namespace {

// Joined with an id it matches one checkpoint's activation; alone it counts activations of any
// checkpoint.
const std::string kActivating = "[Checkpoint] Активируется: ";

TEST(PlaceSpotTest, CompletesTheTaskBeforeActivatingItsCheckpoint) {
    struct Case {
        const char* name;
        bool hadTask, disableAfterPlace;
    };
    const Case cases[] = {
        {"switches itself off (default)", true, true},
        {"no active task: the checkpoint all the same", false, true},
        {"stays for another use", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryRig rig;
        auto& placed = rig.world.CreateObject("Photo on the shelf");
        placed.SetActive(false);
        auto& spotBox = Box(rig.world, "Shelf", {0, 0, 2});
        auto& o = spotBox.object();
        auto* spot = o.AddComponent<PlaceSpot>();
        spot->itemToActivateOnPlace = &placed;
        spot->checkpointToActivate = rig.next;
        // One flag governs both the object and its collider, so the two expectations after the use
        // compare each with its negation.
        spot->disableAfterPlace = c.disableAfterPlace;
        if (c.hadTask) rig.tasks->SetTask("Put the photo back");

        spot->Interact(nullptr);
        EXPECT_TRUE(placed.activeSelf());
        EXPECT_EQ(rig.log.Count(kActivating + "next"), 1);
        EXPECT_EQ(rig.tasks->CurrentTask(), "Task of next");
        EXPECT_TRUE(rig.tasks->HasActiveTask());
        EXPECT_EQ(o.activeSelf(), !c.disableAfterPlace);
        EXPECT_EQ(spotBox.enabled(), !c.disableAfterPlace);
        if (c.disableAfterPlace) continue;

        // Used again: it completes whatever task is active then; the checkpoint is already used.
        EXPECT_EQ(spot->Prompt(), "Place");
        // The first use left "Task of next" active, and this one completes it. The used checkpoint
        // sets no task again, so none is left and the activation count stays at 1.
        spot->Interact(nullptr);
        EXPECT_FALSE(rig.tasks->HasActiveTask());
        EXPECT_EQ(rig.log.Count(kActivating), 1);
    }
}

TEST(PlaceSpotTest, ThePlacingSoundIsNotCutWhenTheSpotGoes) {
    Engine::Audio::UseSilentBackend();
    {
        Engine::World w;
        auto& o = w.CreateObject("Shelf");
        // The spot has no AudioSource, so its one-shot is counted under nullptr.
        auto* spot = o.AddComponent<PlaceSpot>();
        spot->placeSound =
            std::make_shared<Engine::AudioClip>("clack", 1, 8000, std::vector<int16_t>(4000, 1000));  // 0.5 s
        w.Step(kStep);
        spot->Interact(nullptr);
        EXPECT_FALSE(o.activeSelf());
        // 0.2 s into the 0.5 s clip the sound must still play; the 20 frames after that bring it
        // to 0.6 s, past the end.
        Frames(w, 10);
        EXPECT_EQ(Engine::Audio::OneShotCount(nullptr), 1);
        Frames(w, 20);
        EXPECT_EQ(Engine::Audio::OneShotCount(nullptr), 0);
    }
    Engine::Audio::Shutdown();
}

}  // namespace
