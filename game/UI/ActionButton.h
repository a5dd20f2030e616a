#pragma once
// The on-screen button the player taps to act. It shows while there is something to act on (an
// environment door the player stands at, or an interaction target) and re-evaluates that on every
// target change and every frame. A tap toggles the nearby environment door (an interior one
// first), or else interacts with the target. Return, the gamepad's south button and, with the
// cursor locked, a click anywhere in the view tap it; on a desktop it shows a hint saying so.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
class FadeGroup;
class Graphic;
}  // namespace Engine

namespace Brevmoor::Interaction {
class IInteractable;
class PlayerInteractor;
}  // namespace Brevmoor::Interaction

class ActionButton : public Engine::Component {
public:
    /// The tappable button; the one on the same object when empty.
    Engine::ComponentRef<Engine::Button> button;
    /// Shows and hides the button; the one on the same object when empty.
    Engine::ComponentRef<Engine::FadeGroup> fadeGroup;
    Engine::ComponentRef<Brevmoor::Interaction::PlayerInteractor> playerInteractor;
    /// The keys that act, as a small label with the button: shown on a desktop, never by touch.
    Engine::ObjectRef keyHint;

    /// Toggles the nearby interior door, else the nearby outer door, else interacts.
    void OnClicked();
    void HandleTargetChanged(Brevmoor::Interaction::IInteractable* target);

    /// Fills the references and listens to the button's clicks.
    void onCreated() override;
    /// Follows the interactor and shows the current state at once; the key hint on a desktop only.
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    /// Follows the environment doors, which raise no event, and reads the keys and the view click.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<ActionButton>& c);

private:
    void UpdateVisibility();
    bool IsCurrentlyVisible() const;
    void SetVisible(bool visible);
    /// Switching the button's object off would switch this component off too.
    bool HidingObjectCutsThisOff() const;
    void SetGraphicsShown(bool shown);

    Engine::Subscription targetSubscription_;
    int clickListener_ = 0;
    /// Without a group, graphics this hid (to show again) when hiding the object is not an option.
    std::vector<Engine::ComponentRef<Engine::Graphic>> hiddenGraphics_;
    bool graphicsHidden_ = false;
};
