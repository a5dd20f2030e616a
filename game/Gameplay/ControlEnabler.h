#pragma once
// Hands the controls back after a scripted scene: each time it is switched on it switches on the
// player controller, the movement joystick and the look input (their objects too), then checks
// three times over about 1.8 s that they stayed on, repairing and reporting any that did not.
#include "engine/core/Component.h"
#include "engine/core/async/Routine.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

namespace Brevmoor::Gameplay {

class ControlEnabler final : public Engine::Component {
public:
    /// Starts a new run.
    void onEnabled() override;

    static void Describe(Engine::ClassBuilder<ControlEnabler>& c);

private:
    Engine::Routine EnableControlsDelayed();
    void EnableControls();
    void VerifyControlsEnabled();
};

}  // namespace Brevmoor::Gameplay
