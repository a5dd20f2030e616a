#include "game/Audio/LayeredSoundController.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Brevmoor::Audio {

void LayeredSoundController::Describe(Engine::ClassBuilder<LayeredSoundController>& c) {
    c.Field("creakSource", &LayeredSoundController::creakSource);
    c.Field("noiseSource", &LayeredSoundController::noiseSource);
    c.Field("otherSource", &LayeredSoundController::otherSource);
    c.Field("creakClips", &LayeredSoundController::creakClips);
    c.Field("noiseClips", &LayeredSoundController::noiseClips);
    c.Field("otherClips", &LayeredSoundController::otherClips);
    c.Field("creakIntervalMin", &LayeredSoundController::creakIntervalMin);
    c.Field("creakIntervalMax", &LayeredSoundController::creakIntervalMax);
    c.Field("noiseIntervalMin", &LayeredSoundController::noiseIntervalMin);
    c.Field("noiseIntervalMax", &LayeredSoundController::noiseIntervalMax);
    c.Field("otherIntervalMin", &LayeredSoundController::otherIntervalMin);
    c.Field("otherIntervalMax", &LayeredSoundController::otherIntervalMax);
    c.Field("creakVolume", &LayeredSoundController::creakVolume);
    c.Field("noiseVolume", &LayeredSoundController::noiseVolume);
    c.Field("otherVolume", &LayeredSoundController::otherVolume);
    c.State("isActive", &LayeredSoundController::isActive);
    c.State("nextCreakTime", &LayeredSoundController::nextCreakTime);
    c.State("nextNoiseTime", &LayeredSoundController::nextNoiseTime);
    c.State("nextOtherTime", &LayeredSoundController::nextOtherTime);
    c.Method("StartLayeredSounds", &LayeredSoundController::StartLayeredSounds);
    c.Method("StopLayeredSounds", &LayeredSoundController::StopLayeredSounds);
    c.Method("PlayCreak", &LayeredSoundController::PlayCreak);
    c.Method("PlayNoise", &LayeredSoundController::PlayNoise);
    c.Method("PlayOther", &LayeredSoundController::PlayOther);
}

void LayeredSoundController::SetupAudioSources() {
    PrepareFlatSource(*this, creakSource, false, creakVolume);
    PrepareFlatSource(*this, noiseSource, false, noiseVolume);
    PrepareFlatSource(*this, otherSource, false, otherVolume);
}

void LayeredSoundController::StartLayeredSounds() {
    // A second start while active keeps the due times already drawn instead of pushing them back.
    if (isActive) return;
    isActive = true;
    ScheduleNextSounds();
}

// Has no check on isActive, so it also cuts off sounds played by hand while the layers are
// inactive. The old due times stay behind, but the next start replaces them.
void LayeredSoundController::StopLayeredSounds() {
    isActive = false;
    for (auto* source : {creakSource.get(), noiseSource.get(), otherSource.get()})
        if (source) source->Stop();
}

// Nothing is heard right at the start: at time 100 with an interval of 10 to 30, the first sound
// is due between 110 and 130.
void LayeredSoundController::ScheduleNextSounds() {
    const float now = static_cast<float>(Engine::Time::time());
    nextCreakTime = now + Engine::Random::Range(creakIntervalMin, creakIntervalMax);
    nextNoiseTime = now + Engine::Random::Range(noiseIntervalMin, noiseIntervalMax);
    nextOtherTime = now + Engine::Random::Range(otherIntervalMin, otherIntervalMax);
}

void LayeredSoundController::onFrame() {
    if (isActive) CheckAndPlaySounds();
}

void LayeredSoundController::CheckAndPlaySounds() {
    const float now = static_cast<float>(Engine::Time::time());
    struct Layer {
        Engine::AudioSource* source;
        const std::vector<Engine::AudioClipPtr>& clips;
        // A reference to the member, so that writing the next due time through this table lasts
        // beyond the frame.
        float& next;
        float min, max;
    };
    const Layer layers[] = {
        {creakSource.get(), creakClips, nextCreakTime, creakIntervalMin, creakIntervalMax},
        {noiseSource.get(), noiseClips, nextNoiseTime, noiseIntervalMin, noiseIntervalMax},
        {otherSource.get(), otherClips, nextOtherTime, otherIntervalMin, otherIntervalMax},
    };
    for (const Layer& layer : layers) {
        // A layer without clips is skipped before its timer is redrawn. Its due time stays in the
        // past, so clips added later are heard on the next active frame.
        if (now < layer.next || layer.clips.empty()) continue;
        PlayRandomSound(layer.source, layer.clips);
        // Counted from now and not from the missed due time, so a long frame gives one sound per
        // layer and no burst to catch up. The time is also redrawn when the source or the picked
        // clip was missing.
        layer.next = now + Engine::Random::Range(layer.min, layer.max);
    }
}

void LayeredSoundController::PlayCreak() {
    PlayRandomSound(creakSource.get(), creakClips);
}

void LayeredSoundController::PlayNoise() {
    PlayRandomSound(noiseSource.get(), noiseClips);
}

void LayeredSoundController::PlayOther() {
    PlayRandomSound(otherSource.get(), otherClips);
}

void LayeredSoundController::PlayRandomSound(Engine::AudioSource* source,
                                             const std::vector<Engine::AudioClipPtr>& clips) {
    if (!source || clips.empty()) return;
    // Relies on Range leaving out its upper bound: 3 clips must give 0, 1 or 2.
    const int index = Engine::Random::Range(0, static_cast<int>(clips.size()));
    // An empty slot in the list can be picked and then plays nothing, which makes it a silent
    // turn.
    if (const auto& clip = clips[static_cast<size_t>(index)]) source->PlayOneShot(clip);
}

}  // namespace Brevmoor::Audio
