#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

// Its one-shots were cut and it left its World's audio when it was disabled.
AudioSource::~AudioSource() {
    Audio::DestroyVoice(voice_);
}

float AudioSource::clampedVolume() const {
    return std::clamp(volume, 0.f, 1.f);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;  // like a source on an inactive object: nothing plays
    AudioContext& audio = AudioContext::Get(world());
    // This also replaces a voice that is no longer live. If none can be made, Play does nothing.
    if (!Audio::IsLive(voice_)) voice_ = Audio::CreateVoice();
    if (!Audio::IsLive(voice_)) return;
    // Applied before the start, so the first samples already have the right gain and place.
    ApplyToVoice();
    Audio::Backend().SetHeld(voice_.id, audio.held());  // a paused World starts it held
    Audio::Backend().Start(voice_.id, clip, loop);
}

void AudioSource::Stop() {
    if (Audio::IsLive(voice_)) Audio::Backend().Stop(voice_.id);
    Audio::StopOneShots(this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    // Only the lower bound is clamped, so a scale above 1 can boost. The source's own volume is
    // left out here because AudioContext multiplies it in at each update.
    Audio::PlayOneShot(oneShot, std::max(volumeScale, 0.f), this, transform().position());
}

bool AudioSource::isPlaying() const {
    return Audio::IsPlaying(voice_);
}

void AudioSource::PlayClipAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume) {
    if (!clip) return;
    // Without an owner the sound keeps this position and full 3D blend.
    Audio::PlayOneShot(clip, std::clamp(volume, 0.f, 1.f), nullptr, position);
}

void AudioSource::ApplyToVoice() {
    if (!Audio::IsLive(voice_)) return;
    AudioBackend& b = Audio::Backend();
    b.SetGain(voice_.id, clampedVolume());
    b.SetLoop(voice_.id, loop);
    // Find does not create a context; without one the voice sits at the ears.
    const AudioContext* audio = AudioContext::Find(world());
    b.SetRelativePosition(voice_.id,
                          audio ? audio->ListenerRelative(transform().position(), spatialBlend) : Vec3(0.f));
}

void AudioSource::onEnabled() {
    // A source without a clip joins too, so a later Play gets its frame updates.
    AudioContext::Get(world()).AddSource(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisabled() {
    Stop();
    // Leaving must not create a World's audio just to be removed from it.
    if (AudioContext* audio = AudioContext::Find(world())) audio->RemoveSource(*this);
}

void AudioSource::onDestroyed() {
    Stop();
    Audio::DestroyVoice(voice_);
}

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip);
    c.Field("loop", &AudioSource::loop);
    c.Field("volume", &AudioSource::volume);
    c.Field("spatialBlend", &AudioSource::spatialBlend);
    c.Field("playOnAwake", &AudioSource::playOnAwake);
    c.StateFn("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    c.Method("Play", &AudioSource::Play);
    c.Method("Stop", &AudioSource::Stop);
}

}  // namespace Engine
