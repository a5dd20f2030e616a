#pragma once
// The player is taken to a hiding spot: controls away, black screen, the player put on the spot and
// the view turned toward the look target, the screen back while footsteps loop, black again, and
// the next sequence (the final one) switched on. The controls stay locked and the screen black for
// that sequence: this class never gives them back. Plays each time its object is switched on.
#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/ControlLock.h"

namespace Engine {
class AudioSource;
class FadeGroup;
}  // namespace Engine

namespace Brevmoor::Gameplay {

class HideSequence : public Engine::Component, public ControlLock {
public:
    // Hide Settings
    float hideDuration = 3.f;
    float fadeDuration = 1.5f;
    float footstepsDuration = 5.f;
    // Next Sequence
    Engine::ObjectRef finalSequenceObject;
    // Player Position
    Engine::ObjectRef targetPosition;
    Engine::ObjectRef lookTarget;
    float rotationDuration = 0.5f;
    // UI
    Engine::ComponentRef<Engine::FadeGroup> blackScreen;
    // Audio
    Engine::ComponentRef<Engine::AudioSource> audioSource;
    Engine::AudioClipPtr footstepsSound;
    float volume = 1.f;
    // Player
    Engine::ObjectRef playerTransform;
    Engine::ObjectRef playerCamera;

    /// Starts another run; a run in progress goes on beside it.
    void StartHide();

    /// Fills the empty references (finding the player's body also takes its controller) and
    /// clears the overlay.
    void onCreated() override;
    /// Starts a run.
    void onEnabled() override;

    static void Describe(Engine::ClassBuilder<HideSequence>& c);

private:
    Engine::Routine ExecuteHide();
};

}  // namespace Brevmoor::Gameplay
