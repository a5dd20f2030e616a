#pragma once
// The three player controls a scripted scene takes away and gives back, as the fields scene files
// set on every such scene: the player controller (either first-person controller, held as a plain
// component), the movement joystick and the swipe look. A plain class beside Component, described
// once; the sequences and the camera montage inherit it (`c.Inherit<ControlLock>()`).
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Gameplay/ControlSet.h"

namespace Brevmoor::Gameplay {

class ControlLock {
public:
    // Controls
    Engine::ComponentRef<Engine::Component> playerController;
    Engine::ComponentRef<Brevmoor::UI::VirtualJoystick> moveJoystick;
    Engine::ComponentRef<Brevmoor::UI::SwipeLookController> lookController;

    static void Describe(Engine::ClassBuilder<ControlLock>& c);

protected:
    ControlSet Controls() { return {playerController, moveJoystick, lookController}; }
    void DisableControls() { Controls().SetEnabled(false); }
    void EnableControls() { Controls().SetEnabled(true); }
};

}  // namespace Brevmoor::Gameplay
