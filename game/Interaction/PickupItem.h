#pragma once
// An item the player takes: a sound, an object switched on, the current task completed, a
// checkpoint activated, and the item's own object switched off.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Interaction/IInteractable.h"

namespace Engine {
class AudioSource;
}  // namespace Engine

namespace Brevmoor::Gameplay {
class Checkpoint;
}

class PickupItem : public Engine::Component, public Brevmoor::Interaction::IInteractable {
public:
    /// The prompt without a language file's text for `promptKey`.
    std::string promptText = "Pick Up";
    /// The prompt's text key ("prompts.takeFuse"); none keeps `promptText`.
    std::string promptKey;
    Engine::ComponentRef<Brevmoor::Gameplay::Checkpoint> checkpointToActivate;
    Engine::ObjectRef objectToActivate;
    /// Plays the pickup sound; the item's own source when empty.
    Engine::ComponentRef<Engine::AudioSource> audioSource;
    Engine::AudioClipPtr pickupSound;
    float volume = 1.f;

    std::string Prompt() const override;
    /// Sound, object, task, checkpoint, then the item goes; nothing once the item is inactive.
    void Interact(Brevmoor::Interaction::PlayerInteractor* interactor) override;

    /// Takes the audio source on the same object when none is set.
    void onCreated() override;

    static void Describe(Engine::ClassBuilder<PickupItem>& c);

private:
    void PlayPickupSound();
};
