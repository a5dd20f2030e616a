/*
 * Test fixture base that adds factories for a task line, a monologue line, checkpoints and two
 * colliders to the hand-stepped StoryWorld. The three component factories build their object while
 * it is inactive, set the fields and only then activate it, so a component never becomes active
 * with its references unset. The task and monologue factories also leave the group and label they
 * made in members, where a test can read what the player would see.
 */
#pragma once
// The story's on-screen pieces built in code: a task line and a monologue line, each a FadeGroup
// with a rich label, and a player collider to walk into trigger volumes.
#include "engine/physics/BoxCollider.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/UI/MonologueUI.h"
#include "game/UI/TaskSystem.h"
#include "tests/game/StoryTestSupport.h"

namespace StoryTest {

class StoryScene : public StoryWorld {
protected:
    Brevmoor::UI::TaskSystem* CreateTaskSystem() {
        auto& o = world.CreateObject("TaskLine");
        o.SetActive(false);
        taskGroup = o.AddComponent<Engine::FadeGroup>();
        taskLabel = o.AddComponent<Engine::RichTextLabel>();
        auto* t = o.AddComponent<Brevmoor::UI::TaskSystem>();
        t->taskText = taskLabel;
        o.SetActive(true);
        return t;
    }
    // A second call would point monologueGroup and monologueLabel at the newer object; the earlier
    // one stays in the world.
    Brevmoor::UI::MonologueUI* CreateMonologue() {
        auto& o = world.CreateObject("Monologue");
        o.SetActive(false);
        monologueGroup = o.AddComponent<Engine::FadeGroup>();
        monologueLabel = o.AddComponent<Engine::RichTextLabel>();
        auto* m = o.AddComponent<Brevmoor::UI::MonologueUI>();
        m->textField = monologueLabel;
        o.SetActive(true);
        return m;
    }
    Brevmoor::Gameplay::Checkpoint* CreateCheckpoint(const std::string& id, bool hasTask,
                                                     const std::string& monologue = "A line.") {
        auto& o = world.CreateObject(id);
        o.SetActive(false);
        auto* box = o.AddComponent<Engine::BoxCollider>();
        box->SetIsTrigger(true);
        auto* cp = o.AddComponent<Brevmoor::Gameplay::Checkpoint>();
        cp->checkpointId = id;
        cp->hasTask = hasTask;
        cp->monologueText = monologue;
        // Built from the id whether or not hasTask is set, so id "cp1" gives "Task of cp1".
        cp->taskText = "Task of " + id;
        o.SetActive(true);
        return cp;
    }
    // Created on the first call and returned again afterwards, so repeated entries come from the
    // same collider. The "Player" tag is what sets it apart from Stranger().
    Engine::Collider& Player() {
        if (!player) {
            auto& o = world.CreateObject("Player");
            o.SetTag("Player");
            player = o.AddComponent<Engine::BoxCollider>();
        }
        return *player;
    }
    Engine::Collider& Stranger() {
        if (!stranger) stranger = world.CreateObject("Crate").AddComponent<Engine::BoxCollider>();
        return *stranger;
    }

    // Null until the matching Create or accessor method has run.
    Engine::FadeGroup* taskGroup = nullptr;
    Engine::RichTextLabel* taskLabel = nullptr;
    Engine::FadeGroup* monologueGroup = nullptr;
    Engine::RichTextLabel* monologueLabel = nullptr;
    Engine::BoxCollider* player = nullptr;
    Engine::BoxCollider* stranger = nullptr;
};

}  // namespace StoryTest
