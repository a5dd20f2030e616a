#pragma once
// The player controls a scripted sequence takes away and gives back: the player controller (either
// of the two first-person controllers, held as a plain component), the movement joystick and the
// swipe look. A view over three references held elsewhere (a ControlLock's fields); everything
// goes through the components' enabled flags.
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
    /// The same, searching as `include` says.
    void FindMissing(Engine::World& world, Engine::Include include) const;
    /// The three enabled flags, in that order; missing ones are skipped.
    void SetEnabled(bool enabled) const;

    /// The first first-person controller (`SimpleFPSController` or `MobileFirstPersonController`)
    /// the search meets.
    static Engine::Component* FindPlayerController(Engine::World& world, Engine::Include include);
    /// Makes the controller keep `pitch` (degrees, positive looks down) as its own, so it writes
    /// the camera's current pitch again when it runs; nothing for other components.
    static void AdoptPitch(Engine::Component& playerController, float pitch);
};

}  // namespace Brevmoor::Gameplay
