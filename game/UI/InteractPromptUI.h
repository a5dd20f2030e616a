#pragma once
// Shows the interaction target's prompt text and hides itself when there is no target. It
// follows only the interactor's target-changed event: enabling it shows nothing until the next
// change.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class FadeGroup;
class TextLabel;
}  // namespace Engine

namespace Brevmoor::Interaction {
class IInteractable;
class PlayerInteractor;
}  // namespace Brevmoor::Interaction

namespace Brevmoor::UI {

class InteractPromptUI : public Engine::Component {
public:
    Engine::ComponentRef<Interaction::PlayerInteractor> interactor;
    Engine::ComponentRef<Engine::FadeGroup> fadeGroup;
    Engine::ComponentRef<Engine::TextLabel> promptText;

    void HandleTargetChanged(Interaction::IInteractable* target);

    /// Finds the interactor when none is set.
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<InteractPromptUI>& c);

private:
    Engine::Subscription targetSubscription_;
};

}  // namespace Brevmoor::UI
