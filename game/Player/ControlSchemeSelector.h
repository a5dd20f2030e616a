#pragma once
// Picks one of the player's two first-person controllers for the input at hand, when the player
// object carries both: the touch controller on a phone or with --touch, the simple controller's
// keyboard and mouse on a desktop. The two are alternatives, not layers: both read the same
// joystick and look input, so with both on the player would walk and turn twice, and the simple
// controller's per-frame pitch would undo every swipe of the touch one. The choice is made once,
// at creation, before either has run a frame: the other controller is destroyed, not switched
// off, because sequences and the control enabler switch on the first controller they find.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SimpleFPSController;

namespace Brevmoor::Player {

class MobileFirstPersonController;

class ControlSchemeSelector final : public Engine::Component {
public:
    /// The touch controller; the one on the same object when empty.
    Engine::ComponentRef<MobileFirstPersonController> touchController;
    /// The keyboard and mouse controller; the one on the same object when empty.
    Engine::ComponentRef<SimpleFPSController> desktopController;

    /// Whether this build runs on a phone, where the touch controller always serves.
    static bool IsPhone();
    /// Whether the touch scheme was chosen.
    bool UsesTouch() const { return usesTouch; }

    /// Fills the references, enables the chosen controller and destroys the other.
    void onCreated() override;

    static void Describe(Engine::ClassBuilder<ControlSchemeSelector>& c);

private:
    bool usesTouch = false;
};

}  // namespace Brevmoor::Player
