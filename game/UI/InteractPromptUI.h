#pragma once
// Shows what a use will do: the interaction target's prompt, and hides itself when there is no
// target. It follows the interactor's target-changed event (enabling it shows nothing until the
// next change); the target's prompt is read again every frame, since it changes with the target's
// state and the language. While the player stands at an environment door, which the action button
// toggles before any target, it shows that door's prompt instead.
#include <string>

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
    /// Follows the environment doors, which raise no event, and the shown prompt's text.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<InteractPromptUI>& c);

private:
    void Show(const std::string& prompt);
    void Hide();

    Engine::Subscription targetSubscription_;
    /// The target of the last change seen, whose prompt shows while no door is near.
    Engine::ComponentRef<Engine::Component> target_;
    bool doorShown_ = false;
};

}  // namespace Brevmoor::UI
