#pragma once
// AudioContext: one World's audio, in the World's slot for it. Made when the first AudioSource of
// that World is enabled or plays (or a clip plays at a point in it), destroyed with the World,
// voices and all. It keeps the World's enabled sources, its one-shots and their pool of idle
// voices, and the listener's pose. Its update runs in the World's Late stage (StageOrder::kAudio),
// also while the World is paused: a paused World holds its own voices and no other World's.
#include <vector>

#include "engine/audio/Audio.h"

namespace Engine {

class World;
class AudioSource;

class AudioContext {
public:
    /// The World's audio, made on first use.
    static AudioContext& Get(World& world);
    /// The World's audio, or nullptr when nothing of it has sounded.
    static AudioContext* Find(const World& world);

    explicit AudioContext(World& world);
    ~AudioContext();
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    void PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner, const Vec3& position);
    void StopOneShots(const AudioSource* owner);
    int OneShotCount(const AudioSource* owner) const;
    /// Position of a world point in the listener's frame (x right, y up, z forward), scaled by blend.
    Vec3 ListenerRelative(const Vec3& worldPosition, float spatialBlend) const;
    /// The World is paused and its voices are held.
    bool held() const { return held_; }

    /// An AudioSource takes part while it is enabled on an active object.
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);

    /// The frame's update: the hold, the World's clock for the voices, the listener's pose, the
    /// sources' volume, loop and position, and ended one-shots back to the pool.
    void Update();

private:
    struct OneShot {
        Audio::Voice voice;
        const AudioSource* owner;  // nullptr: a clip at a point
        Vec3 position;
        float volume;
    };
    float Gain(const OneShot& o) const;
    Vec3 Relative(const OneShot& o) const;
    /// Every live voice of this World: the sources' and the one-shots'.
    template <class Fn>
    void ForEachVoice(Fn&& fn) const;

    World* world_;
    int hook_ = 0;
    bool held_ = false;
    std::vector<AudioSource*> sources_;
    std::vector<OneShot> oneShots_;   // oldest first
    std::vector<Audio::Voice> idle_;  // pooled voices waiting for a one-shot
    Vec3 listenerPosition_{0.f};
    Quat listenerRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace Engine
