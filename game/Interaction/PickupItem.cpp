#include "game/Interaction/PickupItem.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/TaskSystem.h"

std::string PickupItem::Prompt() const {
    return Brevmoor::Localization::TextOr(promptKey, promptText);
}

void PickupItem::Describe(Engine::ClassBuilder<PickupItem>& c) {
    c.Field("promptText", &PickupItem::promptText);
    c.Field("promptKey", &PickupItem::promptKey);
    c.Field("checkpointToActivate", &PickupItem::checkpointToActivate);
    c.Field("objectToActivate", &PickupItem::objectToActivate);
    c.Field("audioSource", &PickupItem::audioSource);
    c.Field("pickupSound", &PickupItem::pickupSound);
    c.Field("volume", &PickupItem::volume);
}

void PickupItem::onCreated() {
    if (!audioSource) audioSource = object().GetComponent<Engine::AudioSource>();
}

void PickupItem::Interact(Brevmoor::Interaction::PlayerInteractor*) {
    // A second tap before the interactor has dropped the item must not pick it up again.
    if (!object().activeInHierarchy()) return;
    PlayPickupSound();
    if (auto* o = objectToActivate.get()) o->SetActive(true);
    auto* tasks = Brevmoor::UI::TaskSystem::Instance();
    if (tasks && tasks->HasActiveTask()) tasks->CompleteTask();
    if (auto* checkpoint = checkpointToActivate.get()) checkpoint->Activate();
    object().SetActive(false);
}

void PickupItem::PlayPickupSound() {
    Engine::AudioSource* source = audioSource.get();
    if (!source || !pickupSound) return;
    // A source on the item itself (or below it) goes silent when the item is switched off below,
    // so the sound is left at the item's position to play to its end.
    if (source->transform().IsChildOf(transform())) {
        Engine::AudioSource::PlayClipAtPoint(pickupSound, transform().position(),
                                             source->clampedVolume() * std::clamp(volume, 0.f, 1.f));
        return;
    }
    source->PlayOneShot(pickupSound, std::clamp(volume, 0.f, 1.f));
}
