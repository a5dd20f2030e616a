#include "game/Audio/AmbientSoundController.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Brevmoor::Audio {

void AmbientSoundController::Describe(Engine::ClassBuilder<AmbientSoundController>& c) {
    c.Field("windSource", &AmbientSoundController::windSource);
    c.Field("rainSource", &AmbientSoundController::rainSource);
    c.Field("windClip", &AmbientSoundController::windClip);
    c.Field("rainClip", &AmbientSoundController::rainClip);
    c.Field("outdoorWindVolume", &AmbientSoundController::outdoorWindVolume);
    c.Field("outdoorRainVolume", &AmbientSoundController::outdoorRainVolume);
    c.Field("indoorWindVolume", &AmbientSoundController::indoorWindVolume);
    c.Field("indoorRainVolume", &AmbientSoundController::indoorRainVolume);
    c.Field("fadeDuration", &AmbientSoundController::fadeDuration);
    c.State("isIndoors", &AmbientSoundController::isIndoors);
    c.State("isPlaying", &AmbientSoundController::isPlaying);
    c.Method("StartAmbientSounds", &AmbientSoundController::StartAmbientSounds);
    c.Method("StopAmbientSounds", &AmbientSoundController::StopAmbientSounds);
    c.Method("SetIndoorOutdoorState", &AmbientSoundController::SetIndoorOutdoorState);
}

void AmbientSoundController::SetupAudioSources() {
    PrepareFlatSource(*this, windSource, true, 0.f).clip = windClip;
    PrepareFlatSource(*this, rainSource, true, 0.f).clip = rainClip;
}

void AmbientSoundController::StartAmbientSounds() {
    if (isPlaying) return;
    isPlaying = true;
    // A fade-out still running would lower the new loops and stop them when it ends.
    if (fadeOutRoutine) StopRoutine(fadeOutRoutine);
    fadeOutRoutine = {};
    // The zones may have put the player indoors before the sound started: keep that state, unless
    // its zone went with its scene (a restart made indoors starts the new scene at the gate).
    if (stateFromZone && !stateZone) isIndoors = false;
    const float wind = isIndoors ? indoorWindVolume : outdoorWindVolume;
    const float rain = isIndoors ? indoorRainVolume : outdoorRainVolume;
    if (auto* s = windSource.get()) {
        s->volume = wind;
        s->Play();
    }
    if (auto* s = rainSource.get()) {
        s->volume = rain;
        s->Play();
    }
}

void AmbientSoundController::StopAmbientSounds() {
    if (!isPlaying) return;
    isPlaying = false;
    fadeOutRoutine = StartRoutine(FadeVolumes(0.f, 0.f, true));
}

void AmbientSoundController::SetIndoorOutdoorState(bool indoors) {
    stateFromZone = false;
    stateZone = {};
    if (indoors == isIndoors) return;
    isIndoors = indoors;
    StartRoutine(FadeVolumes(isIndoors ? indoorWindVolume : outdoorWindVolume,
                             isIndoors ? indoorRainVolume : outdoorRainVolume, false));
}

void AmbientSoundController::SetStateFromZone(bool indoors, const Engine::Component& zone) {
    SetIndoorOutdoorState(indoors);
    stateFromZone = true;
    stateZone = &zone;
}

namespace {
// A missing source reads as 0 and SetVolume ignores it, so the fades run the same with one source
// or none.
float VolumeOf(const Engine::ComponentRef<Engine::AudioSource>& s) {
    return s ? s->volume : 0.f;
}
void SetVolume(const Engine::ComponentRef<Engine::AudioSource>& s, float v) {
    if (s) s->volume = v;
}
}  // namespace

Engine::Routine AmbientSoundController::FadeVolumes(float windTarget, float rainTarget, bool thenStop) {
    const float windStart = VolumeOf(windSource);
    const float rainStart = VolumeOf(rainSource);
    float elapsed = 0.f;
    while (elapsed < fadeDuration) {
        elapsed += Engine::Time::deltaTime();
        const float k = std::clamp(elapsed / fadeDuration, 0.f, 1.f);
        SetVolume(windSource, windStart + (windTarget - windStart) * k);
        SetVolume(rainSource, rainStart + (rainTarget - rainStart) * k);
        co_await Engine::NextFrame{};
    }
    if (thenStop) {
        if (auto* s = windSource.get()) s->Stop();
        if (auto* s = rainSource.get()) s->Stop();
    }
    SetVolume(windSource, windTarget);
    SetVolume(rainSource, rainTarget);
}

}  // namespace Brevmoor::Audio
