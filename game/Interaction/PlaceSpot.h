#pragma once
// A spot where the player puts something: a sound at the spot, the placed item shown, the
// current task completed, a checkpoint activated, and by default the spot switched off. There is
// no inventory: the story switches the right spots on at the right time.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Interaction/IInteractable.h"

namespace Brevmoor::Gameplay {
class Checkpoint;
}

class PlaceSpot : public Engine::Component, public Brevmoor::Interaction::IInteractable {
public:
    /// The prompt without a language file's text for `promptKey`.
    std::string promptText = "Place";
    /// The prompt's text key ("prompts.hide"); none keeps `promptText`.
    std::string promptKey;
    Engine::ObjectRef itemToActivateOnPlace;
    Engine::ComponentRef<Brevmoor::Gameplay::Checkpoint> checkpointToActivate;
    bool disableAfterPlace = true;
    Engine::AudioClipPtr placeSound;
    float volume = 1.f;

    std::string Prompt() const override;
    /// Sound, item, task, checkpoint, then (by default) the spot goes; nothing once it is inactive.
    void Interact(Brevmoor::Interaction::PlayerInteractor* interactor) override;

    static void Describe(Engine::ClassBuilder<PlaceSpot>& c);

private:
    /// At the spot's position, on a temporary voice that switching the spot off does not cut.
    void PlayPlacementSound();
};
