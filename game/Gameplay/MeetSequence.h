#pragma once
// A short scene of darkness: controls away, the screen black for a while, the view turned toward
// the look target while it is dark, the screen clear again and the controls back. The turned
// heading is handed to the player's body, so the controller goes on from the new view. Plays each
// time its object is switched on.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/ControlLock.h"

namespace Engine {
class FadeGroup;
}

namespace Brevmoor::Gameplay {

class MeetSequence : public Engine::Component, public ControlLock {
public:
    // Meet Settings
    float meetDuration = 3.f;
    float fadeDuration = 1.5f;
    // Rotation
    Engine::ObjectRef playerCamera;
    Engine::ObjectRef lookTarget;
    float rotationDuration = 0.5f;
    // UI
    Engine::ComponentRef<Engine::FadeGroup> blackScreen;

    /// Starts another run; a run in progress goes on beside it.
    void StartMeet();

    /// Fills the empty references and clears the overlay.
    void onCreated() override;
    /// Starts a run.
    void onEnabled() override;

    static void Describe(Engine::ClassBuilder<MeetSequence>& c);

private:
    Engine::Routine ExecuteMeet();
};

}  // namespace Brevmoor::Gameplay
