#pragma once
// The mixer behind AudioSource. A backend owns voices: one clip playing from its start, looped or
// not, at a gain and a position relative to the listener.
//
// Implemented by OpenAlBackend (a device, or OpenAL's loopback device for tests) and SilentBackend
// (no output; keeps the same timing from the frame clock so isPlaying and clip ends behave alike).
// Not implemented: streaming, pitch, effects, Doppler.
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace Engine {

using VoiceId = int;
constexpr VoiceId kNoVoice = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;

    /// A new idle voice, or kNoVoice when the backend has no room left.
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    /// Plays `clip` on the voice from its start, replacing what it played.
    virtual void Start(VoiceId voice, const AudioClipPtr& clip, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// Playing, or held by the backend's pause.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Seconds into the clip.
    virtual double Position(VoiceId voice) const = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// In the listener's frame, engine axes (x right, y up, z forward); zero is "at the ears".
    virtual void SetRelativePosition(VoiceId voice, const Vec3& position) = 0;

    virtual void SetMasterGain(float gain) = 0;
    /// Holds every voice where it is; nothing advances until resumed.
    virtual void SetPaused(bool paused) = 0;
    /// Once per frame with the unscaled frame time.
    virtual void Update(float unscaledDeltaTime) = 0;
};

}  // namespace Engine
