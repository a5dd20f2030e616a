#include "game/Audio/SoundTrigger.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Audio/PlayerCollider.h"

namespace Brevmoor::Audio {

void SoundTrigger::Describe(Engine::ClassBuilder<SoundTrigger>& c) {
    c.Field("triggerOnce", &SoundTrigger::triggerOnce);
    c.Field("delay", &SoundTrigger::delay);
    c.Field("playCreak", &SoundTrigger::playCreak);
    c.Field("playNoise", &SoundTrigger::playNoise);
    c.Field("playOther", &SoundTrigger::playOther);
    c.Field("customAudioSource", &SoundTrigger::customAudioSource);
    c.Field("customClip", &SoundTrigger::customClip);
    c.Field("customVolume", &SoundTrigger::customVolume);
    c.State("hasTriggered", &SoundTrigger::hasTriggered);
    c.Method("TriggerSound", &SoundTrigger::TriggerSound);
}

void SoundTrigger::onZoneEnter(Engine::Collider& other) {
    if (!IsPlayer(other)) return;
    if (triggerOnce && hasTriggered) return;
    // Set on entry, not when the sound plays, so with triggerOnce a second entry during the delay
    // queues nothing more.
    hasTriggered = true;
    // A delayed call of its own: later entries do not cancel it.
    if (delay > 0.f)
        Invoke(&SoundTrigger::ExecuteSoundActions, delay);
    else
        ExecuteSoundActions();
}

void SoundTrigger::TriggerSound() {
    ExecuteSoundActions();
}

void SoundTrigger::ExecuteSoundActions() {
    // With no live controller the layer choices are skipped, and the custom clip below still
    // plays.
    if (auto* layered = LayeredSoundController::Instance()) {
        if (playCreak) layered->PlayCreak();
        if (playNoise) layered->PlayNoise();
        if (playOther) layered->PlayOther();
    }
    auto* source = customAudioSource.get();
    if (source && customClip) source->PlayOneShot(customClip, customVolume);
}

}  // namespace Brevmoor::Audio
