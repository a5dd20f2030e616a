#pragma once
// A trigger volume that plays one sound of chosen layers, and optionally a clip of its own, when
// the player walks in (at once or after a delay; once only unless told otherwise).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
template <class T>
class ClassBuilder;
class AudioSource;
class Collider;
}  // namespace Engine

namespace Brevmoor::Audio {

class SoundTrigger : public Engine::Component {
public:
    bool triggerOnce = true;
    float delay = 0.f;
    bool playCreak = false;
    bool playNoise = false;
    bool playOther = false;
    Engine::ComponentRef<Engine::AudioSource> customAudioSource;
    Engine::AudioClipPtr customClip;
    float customVolume = 1.f;

    /// The sound actions now, without the tag test, the once-only test or the delay.
    void TriggerSound();
    bool HasTriggered() const { return hasTriggered; }

    void onZoneEnter(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<SoundTrigger>& c);

private:
    void ExecuteSoundActions();

    bool hasTriggered = false;
};

}  // namespace Brevmoor::Audio
