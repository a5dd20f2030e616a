#pragma once
// The player's one current task, shown as a line at the top of the screen. A new task replaces
// the old one; there is no history.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Ref.h"

namespace Engine {
class FadeGroup;
class RichTextLabel;
}  // namespace Engine

namespace Brevmoor::UI {

class TaskSystem : public Engine::Component {
public:
    Engine::ComponentRef<Engine::FadeGroup> fadeGroup;
    Engine::ComponentRef<Engine::RichTextLabel> taskText;

    /// The live task display, or nullptr once its object is destroyed.
    static TaskSystem* Instance() { return instance_.get(); }

    void SetTask(const std::string& task);
    void CompleteTask();
    bool HasActiveTask() const { return hasTask; }
    const std::string& CurrentTask() const { return currentTask; }

    /// Becomes the instance (or destroys its own object) and shows the empty state.
    void onCreated() override;

    static void Describe(Engine::ClassBuilder<TaskSystem>& c);

private:
    void UpdateUI();

    std::string currentTask;
    bool hasTask = false;

    static Engine::LiveInstance<TaskSystem> instance_;
};

}  // namespace Brevmoor::UI
