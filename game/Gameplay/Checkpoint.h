#pragma once
// A link of the story chain: switches on its object, arms its trigger volume, shows its monologue,
// sets its task and hands over to the next checkpoint.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Brevmoor::Gameplay {

class Checkpoint : public Engine::Component {
public:
    /// Fixed wait between showing the monologue and setting the task (one default monologue).
    static constexpr float kMonologueWaitSeconds = 4.2f;

    std::string checkpointId = "checkpoint1";
    std::string monologueText;
    bool hasTask = false;
    std::string taskText;
    Engine::ObjectRef objectToActivate;
    Engine::ComponentRef<Checkpoint> nextCheckpoint;
    bool autoActivateOnStart = false;
    bool showMonologueOnTriggerOnly = false;

    /// Raised when the checkpoint is reached: its monologue starts (at activation, or when the
    /// player walks in for one that waits for its trigger). Handlers run inside that call.
    Engine::Event<Checkpoint&> OnReached;

    void Activate();
    void MarkAsCompleted();
    /// A saved story goes on after this one: done, its trigger disarmed, nothing shown.
    void RestorePassed();
    /// A saved story goes on from this one: its object (and the checkpoint's own, if it is off)
    /// comes on and its monologue, then its task, show as when it was reached; one that waits
    /// for its trigger does not wait again.
    void RestoreReached();
    bool IsCompleted() const { return completed; }
    bool IsUsed() const { return used; }
    bool IsTriggerEnabled() const { return triggerEnabled; }

    /// Language subscription, texts, then auto-activation or disarming.
    void onFirstFrame() override;
    void onDestroyed() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<Checkpoint>& c);

private:
    void LoadLocalizedTexts();
    void ShowMonologueThenTask();
    void ShowTaskAndChainNext();
    void EnableTrigger();
    void DisableTrigger();
    void SetTriggerCollider(bool enabled);
    Engine::Routine WaitForMonologueThenShowTask();
    Engine::Routine WaitForTaskThenActivateNext();

    bool used = false;
    bool triggerEnabled = true;
    bool completed = false;
    Engine::Subscription languageSubscription_;
};

}  // namespace Brevmoor::Gameplay
