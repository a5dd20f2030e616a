#pragma once
// Incidental sounds over the weather: three layers (creaks, noises, other sounds), each playing a
// random clip of its own list after a random pause from its own range. One live controller for
// the run (BackgroundSound).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Audio/BackgroundSound.h"

namespace Engine {
class AudioSource;
}

namespace Brevmoor::Audio {

class LayeredSoundController : public BackgroundSound<LayeredSoundController> {
public:
    Engine::ComponentRef<Engine::AudioSource> creakSource;
    Engine::ComponentRef<Engine::AudioSource> noiseSource;
    Engine::ComponentRef<Engine::AudioSource> otherSource;
    std::vector<Engine::AudioClipPtr> creakClips;
    std::vector<Engine::AudioClipPtr> noiseClips;
    std::vector<Engine::AudioClipPtr> otherClips;
    float creakIntervalMin = 5.f;
    float creakIntervalMax = 15.f;
    float noiseIntervalMin = 3.f;
    float noiseIntervalMax = 8.f;
    float otherIntervalMin = 10.f;
    float otherIntervalMax = 20.f;
    float creakVolume = 0.4f;
    float noiseVolume = 0.3f;
    float otherVolume = 0.5f;

    /// Becomes active and draws every layer's first time from now; nothing while active.
    void StartLayeredSounds();
    /// Becomes inactive and cuts all three sources at once.
    void StopLayeredSounds();
    /// One random clip of the layer now, active or not; the layer's schedule stays.
    void PlayCreak();
    void PlayNoise();
    void PlayOther();

    bool IsActive() const { return isActive; }
    float NextCreakTime() const { return nextCreakTime; }
    float NextNoiseTime() const { return nextNoiseTime; }
    float NextOtherTime() const { return nextOtherTime; }

    /// Plays each layer that is due, while active.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<LayeredSoundController>& c);

private:
    /// The three sources, not looping, each at its layer's volume.
    void SetupAudioSources() override;
    void ScheduleNextSounds();
    void CheckAndPlaySounds();
    static void PlayRandomSound(Engine::AudioSource* source, const std::vector<Engine::AudioClipPtr>& clips);

    bool isActive = false;
    float nextCreakTime = 0.f;
    float nextNoiseTime = 0.f;
    float nextOtherTime = 0.f;
};

}  // namespace Brevmoor::Audio
