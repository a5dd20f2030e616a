#include "game/Interaction/PlaceSpot.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/TaskSystem.h"

std::string PlaceSpot::Prompt() const {
    return Brevmoor::Localization::TextOr(promptKey, promptText);
}

void PlaceSpot::Describe(Engine::ClassBuilder<PlaceSpot>& c) {
    c.Field("promptText", &PlaceSpot::promptText);
    c.Field("promptKey", &PlaceSpot::promptKey);
    c.Field("itemToActivateOnPlace", &PlaceSpot::itemToActivateOnPlace);
    c.Field("checkpointToActivate", &PlaceSpot::checkpointToActivate);
    c.Field("disableAfterPlace", &PlaceSpot::disableAfterPlace);
    c.Field("placeSound", &PlaceSpot::placeSound);
    c.Field("volume", &PlaceSpot::volume);
}

void PlaceSpot::Interact(Brevmoor::Interaction::PlayerInteractor*) {
    if (!object().activeInHierarchy()) return;
    if (placeSound) PlayPlacementSound();
    if (auto* item = itemToActivateOnPlace.get()) item->SetActive(true);
    auto* tasks = Brevmoor::UI::TaskSystem::Instance();
    if (tasks && tasks->HasActiveTask()) tasks->CompleteTask();
    if (auto* checkpoint = checkpointToActivate.get()) checkpoint->Activate();
    // A spot that stays on can be used again, and each use repeats the whole sequence, completing
    // whichever task is active by then.
    if (!disableAfterPlace) return;
    if (auto* collider = object().GetComponent<Engine::Collider>()) collider->SetEnabled(false);
    object().SetActive(false);
}

void PlaceSpot::PlayPlacementSound() {
    Engine::AudioSource::PlayClipAtPoint(placeSound, transform().position(), std::clamp(volume, 0.f, 1.f));
}
