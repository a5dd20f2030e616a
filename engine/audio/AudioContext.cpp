/*
 * Runs one World's sound frame by frame. Each update applies the World's pause to the voices,
 * moves the backend on, reads the listener's pose, and only then places the sources and one-shots,
 * since both are positioned relative to that pose. One-shot voices move between the playing list
 * and an idle pool: a sound that ends or is cut hands its voice to a later one. A voice that is no
 * longer live is dropped instead of pooled.
 */
#include "engine/audio/AudioContext.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

AudioContext& AudioContext::Get(World& world) {
    return world.Context<AudioContext>();
}

AudioContext* AudioContext::Find(const World& world) {
    return world.FindContext<AudioContext>();
}

AudioContext::AudioContext(World& world) : world_(&world) {
    // Runs while paused too, so a paused World holds its sound.
    hook_ = world.AddStageHook(
        FrameStage::Late, [this] { Update(); }, StageOrder::kAudio, true);
}

AudioContext::~AudioContext() {
    world_->RemoveStageHook(hook_);
    // The World's objects are gone and their sources with them; the pooled voices go too.
    for (OneShot& o : oneShots_)
        Audio::DestroyVoice(o.voice);
    for (Audio::Voice& v : idle_)
        Audio::DestroyVoice(v);
}

template <class Fn>
void AudioContext::ForEachVoice(Fn&& fn) const {
    // Idle voices are not visited, so a change of hold passes them by; PlayOneShot sets the hold
    // again when it takes one from the pool.
    for (AudioSource* src : sources_)
        if (Audio::IsLive(src->voice())) fn(src->voice().id);
    for (const OneShot& o : oneShots_)
        if (Audio::IsLive(o.voice)) fn(o.voice.id);
}

void AudioContext::AddSource(AudioSource& source) {
    // A second entry would advance the same voice twice per frame.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioContext::RemoveSource(AudioSource& source) {
    std::erase(sources_, &source);
}

float AudioContext::Gain(const OneShot& o) const {
    // The owner's volume is read at every update, so changing it also alters one-shots already
    // sounding: volume 0.5 with a scale of 0.8 gives 0.4.
    return o.owner ? o.owner->clampedVolume() * o.volume : o.volume;
}

Vec3 AudioContext::Relative(const OneShot& o) const {
    if (!o.owner) return ListenerRelative(o.position, 1.f);
    return ListenerRelative(o.owner->transform().position(), o.owner->spatialBlend);
}

Vec3 AudioContext::ListenerRelative(const Vec3& worldPosition, float spatialBlend) const {
    float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend == 0.f) return Vec3(0.f);
    // Undoing the listener's rotation turns the world offset into the listener's axes. Blend then
    // pulls the point towards the ears: 10 units ahead at blend 0.5 is placed 5 ahead, so it is
    // both less attenuated and less far off centre.
    Vec3 local = glm::inverse(listenerRotation_) * (worldPosition - listenerPosition_);
    return local * blend;
}

void AudioContext::Update() {
    AudioBackend& b = Audio::Backend();
    // A voice started during the pause is held too, so the hold is applied every paused frame.
    bool held = world_->paused();
    // The second condition covers the first frame after a pause, when the voices must be released
    // once.
    if (held || held != held_) ForEachVoice([&](VoiceId v) { b.SetHeld(v, held); });
    held_ = held;
    // While held, gains, positions and the pool stay as they are; held_ is already stored, so a
    // sound started now begins held.
    if (held_ || Audio::IsAppPaused()) return;
    b.Update();
    // Unscaled time keeps a clip's pace independent of the World's time scale.
    float dt = world_->unscaledDeltaTime();
    ForEachVoice([&](VoiceId v) { b.Advance(v, dt); });

    if (AudioListener* l = AudioListener::Find(*world_)) {
        listenerPosition_ = l->transform().position();
        listenerRotation_ = l->transform().rotation();
    } else {
        listenerPosition_ = Vec3(0.f);
        listenerRotation_ = Quat(1.f, 0.f, 0.f, 0.f);
    }
    for (AudioSource* src : sources_)
        if (src->isActiveAndEnabled()) src->ApplyToVoice();

    // The index moves on only when an entry stays, because erasing shifts the next one into its
    // place. Erasing also keeps the oldest-first order that PlayOneShot relies on.
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& o = oneShots_[i];
        if (!Audio::IsPlaying(o.voice)) {
            if (Audio::IsLive(o.voice)) idle_.push_back(o.voice);
            oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
            continue;
        }
        b.SetGain(o.voice.id, Gain(o));
        b.SetRelativePosition(o.voice.id, Relative(o));
        ++i;
    }
}

void AudioContext::PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner,
                               const Vec3& position) {
    if (!clip) return;
    AudioBackend& b = Audio::Backend();
    // One-shots of a replaced backend are stale: they neither play nor count.
    std::erase_if(oneShots_, [](const OneShot& o) { return !Audio::IsLive(o.voice); });
    // At the limit the oldest one-shot is cut to make room. The purge above guarantees that its
    // voice belongs to the current backend.
    if (static_cast<int>(oneShots_.size()) >= Audio::kMaxOneShots) {
        b.Stop(oneShots_.front().voice.id);
        idle_.push_back(oneShots_.front().voice);
        oneShots_.erase(oneShots_.begin());
    }
    Audio::Voice v;
    // Stale voices in the pool are discarded on the way to the first live one.
    while (!idle_.empty() && !Audio::IsLive(v)) {
        v = idle_.back();
        idle_.pop_back();
    }
    if (!Audio::IsLive(v)) v = Audio::CreateVoice();
    if (!Audio::IsLive(v)) return;  // the device has no source left: this sound is dropped
    OneShot o{v, owner, position, volume};
    // Hold, gain and position are set before the start, so a reused voice does not sound with its
    // last owner's values.
    b.SetHeld(v.id, held_);
    b.SetGain(v.id, Gain(o));
    b.SetRelativePosition(v.id, Relative(o));
    b.Start(v.id, clip, false);
    oneShots_.push_back(o);
}

void AudioContext::StopOneShots(const AudioSource* owner) {
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& o = oneShots_[i];
        // A null owner matches the clips played at a point.
        if (o.owner != owner) {
            ++i;
            continue;
        }
        if (Audio::IsLive(o.voice)) {
            Audio::Backend().Stop(o.voice.id);
            idle_.push_back(o.voice);
        }
        oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
    }
}

int AudioContext::OneShotCount(const AudioSource* owner) const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) {
        return o.owner == owner && Audio::IsLive(o.voice);
    }));
}

}  // namespace Engine
