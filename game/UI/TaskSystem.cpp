#include "game/UI/TaskSystem.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"

namespace Brevmoor::UI {

Engine::LiveInstance<TaskSystem> TaskSystem::instance_;

void TaskSystem::Describe(Engine::ClassBuilder<TaskSystem>& c) {
    c.Field("fadeGroup", &TaskSystem::fadeGroup);
    c.Field("taskText", &TaskSystem::taskText);
    c.State("currentTask", &TaskSystem::currentTask);
    c.State("hasTask", &TaskSystem::hasTask);
    c.Method("SetTask", &TaskSystem::SetTask);
    c.Method("CompleteTask", &TaskSystem::CompleteTask);
}

void TaskSystem::onCreated() {
    // An instance that fails to claim the slot stops here and leaves the display untouched.
    if (!instance_.Claim(*this)) return;
    // A group assigned in the scene wins; otherwise one on the same object is used.
    if (!fadeGroup) fadeGroup = object().GetComponent<Engine::FadeGroup>();
    UpdateUI();
}

void TaskSystem::SetTask(const std::string& task) {
    hasTask = true;
    currentTask = task;
    UpdateUI();
}

void TaskSystem::CompleteTask() {
    hasTask = false;
    currentTask.clear();
    UpdateUI();
}

void TaskSystem::UpdateUI() {
    if (auto* label = taskText.get()) label->SetText(hasTask ? currentTask : std::string());
    if (auto* group = fadeGroup.get()) {
        // Without a task the group is transparent and must also let input through to whatever lies
        // beneath.
        group->SetAlpha(hasTask ? 1.f : 0.f);
        group->SetBlocksInput(hasTask);
        group->SetInteractable(hasTask);
    }
}

}  // namespace Brevmoor::UI
