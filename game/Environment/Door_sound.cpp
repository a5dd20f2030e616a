#include "game/Environment/Door_sound.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"

void Door_sound::Describe(Engine::ClassBuilder<Door_sound>& c) {
    c.Field("AudioEvent", &Door_sound::AudioEvent);
    c.Field("VolumeClip1", &Door_sound::VolumeClip1);
    c.Field("AudioEvent_2", &Door_sound::AudioEvent_2);
    c.Field("VolumeClip2", &Door_sound::VolumeClip2);
    c.Method("AudioEvantPlay", &Door_sound::AudioEvantPlay);
}

void Door_sound::AudioEvantPlay(int i) {
    if (i != 0 && i != 1) return;
    auto* source = object().GetComponent<Engine::AudioSource>();
    if (!source) return;
    const Engine::AudioClipPtr& clip = i == 0 ? AudioEvent : AudioEvent_2;
    // The volume is limited at use, so a field value of 1.5 plays at 1.
    if (clip) source->PlayOneShot(clip, std::clamp(i == 0 ? VolumeClip1 : VolumeClip2, 0.f, 1.f));
}
