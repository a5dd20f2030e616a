#include "game/Gameplay/Checkpoint.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/Gameplay/PlayerTag.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/MonologueUI.h"
#include "game/UI/TaskSystem.h"

namespace Brevmoor::Gameplay {

using Brevmoor::Localization::LocalizationManager;
using Brevmoor::UI::MonologueUI;
using Brevmoor::UI::TaskSystem;

void Checkpoint::Describe(Engine::ClassBuilder<Checkpoint>& c) {
    c.Field("checkpointId", &Checkpoint::checkpointId);
    c.Field("monologueText", &Checkpoint::monologueText);
    c.Field("hasTask", &Checkpoint::hasTask);
    c.Field("taskText", &Checkpoint::taskText);
    c.Field("objectToActivate", &Checkpoint::objectToActivate);
    c.Field("nextCheckpoint", &Checkpoint::nextCheckpoint);
    c.Field("autoActivateOnStart", &Checkpoint::autoActivateOnStart);
    c.Field("showMonologueOnTriggerOnly", &Checkpoint::showMonologueOnTriggerOnly);
    c.State("used", &Checkpoint::used);
    c.State("triggerEnabled", &Checkpoint::triggerEnabled);
    c.State("completed", &Checkpoint::completed);
    c.Method("Activate", &Checkpoint::Activate);
    c.Method("MarkAsCompleted", &Checkpoint::MarkAsCompleted);
}

void Checkpoint::onFirstFrame() {
    if (auto* lm = LocalizationManager::Instance())
        languageSubscription_ = lm->OnLanguageChanged.Subscribe([this] { LoadLocalizedTexts(); });
    // Loaded once directly as well, since the subscription only reacts to later language changes.
    LoadLocalizedTexts();
    if (autoActivateOnStart)
        Activate();
    else
        DisableTrigger();
}

void Checkpoint::onDestroyed() {
    languageSubscription_.Reset();
}

void Checkpoint::LoadLocalizedTexts() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    std::string key = "checkpoints." + checkpointId + ".monologue";
    std::string text = lm->GetText(key);
    // A result equal to the key counts as no translation, so the text already in the field stays.
    // With the id "checkpoint1" the key is "checkpoints.checkpoint1.monologue".
    if (text != key) monologueText = text;
    if (!hasTask) return;
    key = "checkpoints." + checkpointId + ".task";
    text = lm->GetText(key);
    if (text != key) taskText = text;
}

void Checkpoint::Activate() {
    if (used || completed) return;
    Engine::Log::Info(fmt::format("[Checkpoint] Активируется: {}", checkpointId));
    used = true;
    // The language files may have arrived since the first frame (a scene started by itself loads
    // them as it starts): read the texts again so the player's language is what shows.
    LoadLocalizedTexts();
    if (auto* o = objectToActivate.get()) o->SetActive(true);
    EnableTrigger();
    if (showMonologueOnTriggerOnly) return;
    ShowMonologueThenTask();
}

void Checkpoint::RestorePassed() {
    used = true;
    completed = true;
    DisableTrigger();
}

void Checkpoint::RestoreReached() {
    used = true;
    completed = false;
    // Used first: the first frame of a checkpoint switched on here must not activate it again.
    if (!object().activeSelf()) object().SetActive(true);
    LoadLocalizedTexts();
    if (auto* o = objectToActivate.get()) o->SetActive(true);
    DisableTrigger();  // the player stands where he reached it: no second entry
    ShowMonologueThenTask();
}

void Checkpoint::ShowMonologueThenTask() {
    OnReached.Invoke(*this);
    auto* display = Engine::FindFirst<MonologueUI>(Engine::Include::ActiveOnly);
    if (!display || monologueText.empty()) {
        ShowTaskAndChainNext();
        return;
    }
    display->ShowMonologue(monologueText);
    StartRoutine(WaitForMonologueThenShowTask());
}

Engine::Routine Checkpoint::WaitForMonologueThenShowTask() {
    // The wait is a fixed time and does not follow the display's real progress; if the display is
    // no longer active when the routine starts, the wait is skipped.
    if (Engine::FindFirst<MonologueUI>(Engine::Include::ActiveOnly))
        co_await Engine::WaitSeconds{kMonologueWaitSeconds};
    ShowTaskAndChainNext();
}

void Checkpoint::ShowTaskAndChainNext() {
    auto* tasks = TaskSystem::Instance();
    if (hasTask && tasks) {
        tasks->SetTask(taskText);
        StartRoutine(WaitForTaskThenActivateNext());
        return;
    }
    // Completes this step before the next one starts, because MarkAsCompleted also completes the
    // task in the task system. In the other order it could complete a task the next checkpoint has
    // just set, as one without a monologue sets it at once.
    MarkAsCompleted();
    if (auto* next = nextCheckpoint.get()) next->Activate();
}

Engine::Routine Checkpoint::WaitForTaskThenActivateNext() {
    if (auto* next = nextCheckpoint.get()) {
        next->Activate();
        co_return;
    }
    // Reached only at the end of the chain: looks once per frame until no task is active or the
    // task system is gone, then marks this step completed.
    while (true) {
        auto* tasks = TaskSystem::Instance();
        if (!tasks || !tasks->HasActiveTask()) break;
        co_await Engine::NextFrame{};
    }
    MarkAsCompleted();
}

void Checkpoint::onZoneEnter(Engine::Collider& other) {
    if (!ColliderHasTag(other, "Player")) return;
    // For a used checkpoint the entry means the player has arrived: it completes the active task,
    // whichever checkpoint set it, and then shows a monologue held back for this moment. An unused
    // one is activated by the entry instead.
    if (used) {
        if (completed || !triggerEnabled) return;
        auto* tasks = TaskSystem::Instance();
        if (tasks && tasks->HasActiveTask()) tasks->CompleteTask();
        if (showMonologueOnTriggerOnly) ShowMonologueThenTask();
        return;
    }
    if (!completed) Activate();
}

void Checkpoint::onZoneExit(Engine::Collider& other) {
    // Leaving disarms the trigger, so one visit counts once; a used checkpoint is not armed again
    // by Activate, which returns early.
    if (ColliderHasTag(other, "Player") && triggerEnabled) DisableTrigger();
}

void Checkpoint::MarkAsCompleted() {
    // Also blocks any later Activate, even if this checkpoint was never used.
    completed = true;
    if (auto* tasks = TaskSystem::Instance()) tasks->CompleteTask();
}

void Checkpoint::EnableTrigger() {
    triggerEnabled = true;
    SetTriggerCollider(true);
}

void Checkpoint::DisableTrigger() {
    triggerEnabled = false;
    SetTriggerCollider(false);
}

void Checkpoint::SetTriggerCollider(bool enabled) {
    // The triggerEnabled flag changes even when the object has no collider, so the zone callbacks
    // still have a valid state to check.
    if (auto* collider = object().GetComponent<Engine::Collider>()) collider->SetEnabled(enabled);
}

}  // namespace Brevmoor::Gameplay
