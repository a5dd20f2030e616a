#pragma once
// The player controls a scripted sequence takes away and gives back: the player controller (either
// of the two first-person controllers, held as a plain component), the movement joystick and the
// swipe look. A view over a sequence's own three fields, so each class keeps them under their
// names; everything goes through the components' enabled flags.
#include "engine/core/Ref.h"

namespace Engine {
class Component;
class World;
enum class Include;
}  // namespace Engine

namespace Brevmoor::UI {
class VirtualJoystick;
class SwipeLookController;
}  // namespace Brevmoor::UI

namespace Brevmoor::Gameplay {

struct ControlSet {
    Engine::ComponentRef<Engine::Component>& playerController;
    Engine::ComponentRef<Brevmoor::UI::VirtualJoystick>& moveJoystick;
    Engine::ComponentRef<Brevmoor::UI::SwipeLookController>& lookController;

    /// Fills the empty references, in that order, with the first match on an active object.
    void FindMissing(Engine::World& world) const;
    /// The three enabled flags, in that order; missing ones are skipped.
    void SetEnabled(bool enabled) const;

    /// The first `SimpleFPSController` or `MobileFirstPersonController`, whichever the search
    /// meets first.
    static Engine::Component* FindPlayerController(Engine::World& world, Engine::Include include);
    /// Makes the controller keep `pitch` (degrees, positive looks down) as its own, so it writes
    /// the camera's current pitch again when it runs; nothing for other components.
    static void AdoptPitch(Engine::Component& playerController, float pitch);
};

}  // namespace Brevmoor::Gameplay
