#pragma once
// AudioSource: plays its clip on a voice of its own (Play / Stop / isPlaying) and layers one-shots
// on pooled voices. Stop, disabling the source and its object going inactive cut both. Volume,
// loop and spatial blend may change at any time; the audio update applies them at frame end.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
    ~AudioSource() override;

    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.f;        // 0..1
    float spatialBlend = 0.f;  // 0: 2D at the listener's ears, 1: fully 3D at this object
    bool playOnAwake = true;

    /// Plays `clip` from its start, replacing what the source played; one-shots go on.
    void Play();
    /// Silences the clip and every one-shot of this source.
    void Stop();
    /// Plays a clip once over whatever the source plays, at volume × volumeScale.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);
    /// The source's own clip is playing (one-shots do not count).
    bool isPlaying() const;

    /// Plays a clip once at a world point, fully 3D, on a temporary voice that lives until the
    /// clip ends; no Stop and no object cuts it.
    static void PlayClipAtPoint(const AudioClipPtr& clip, const Vec3& position, float volume = 1.f);

    /// Called by the audio update: pushes volume, loop and position to the voice.
    void ApplyToVoice();
    float clampedVolume() const;
    /// The voice of the source's own clip (none until it first plays).
    const Audio::Voice& voice() const { return voice_; }

    /// When the object becomes active and enabled: joins its World's audio; plays the clip with
    /// playOnAwake.
    void onEnabled() override;
    /// Cuts the clip and the one-shots and leaves the World's audio.
    void onDisabled() override;
    void onDestroyed() override;

    static void Describe(ClassBuilder<AudioSource>& c);

private:
    Audio::Voice voice_;
};

}  // namespace Engine
