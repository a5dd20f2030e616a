#pragma once
// Incidental sounds over the weather: three layers (creaks, noises, other sounds), each playing a
// random clip of its own list after a random pause from its own range. Lives on a persistent
// object; a second controller made by a later scene removes its own object.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Ref.h"

namespace Engine {
template <class T>
class ClassBuilder;
class AudioSource;
}  // namespace Engine

namespace Brevmoor::Audio {

class LayeredSoundController : public Engine::Component {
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

    /// The live controller, or nullptr once its object is destroyed.
    static LayeredSoundController* Instance() { return instance_.get(); }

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

    /// Becomes the instance (or destroys its own object), goes persistent and sets up the sources.
    void onCreated() override;
    /// Plays each layer that is due, while active.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<LayeredSoundController>& c);

private:
    void SetupAudioSources();
    void ScheduleNextSounds();
    void CheckAndPlaySounds();
    static void PlayRandomSound(Engine::AudioSource* source, const std::vector<Engine::AudioClipPtr>& clips);

    bool isActive = false;
    float nextCreakTime = 0.f;
    float nextNoiseTime = 0.f;
    float nextOtherTime = 0.f;

    static Engine::LiveInstance<LayeredSoundController> instance_;
};

}  // namespace Brevmoor::Audio
