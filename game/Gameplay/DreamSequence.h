#pragma once
// A dream: the controls are taken away, the screen fades to black, the dream sound plays once, the
// screen stays black a while and clears, and the controls come back. At the end the language of
// the dream's start is put back and the player's stored choice reloaded, so every localized text
// refreshes. Plays each time its object is switched on.
#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/ControlLock.h"

namespace Engine {
class AudioSource;
class FadeGroup;
class Image;
}  // namespace Engine

class DreamSequence : public Engine::Component, public Brevmoor::Gameplay::ControlLock {
public:
    // Dream Settings
    float dreamDuration = 5.f;
    float fadeDuration = 2.f;
    // UI
    /// Kept for the scene; the fades drive `fadeGroup`.
    Engine::ComponentRef<Engine::Image> blackScreen;
    Engine::ComponentRef<Engine::FadeGroup> fadeGroup;
    // Audio
    Engine::ComponentRef<Engine::AudioSource> audioSource;
    Engine::AudioClipPtr dreamSound;
    float volume = 1.f;

    /// Starts another run; a run in progress goes on beside it.
    void StartDream();
    /// Gives the controls back, for a dream cut short.
    void ForceResetControls();

    /// Fills the empty references and clears the overlay.
    void onCreated() override;
    /// Starts a run.
    void onEnabled() override;

    static void Describe(Engine::ClassBuilder<DreamSequence>& c);

private:
    Engine::Routine ExecuteDream();
};
