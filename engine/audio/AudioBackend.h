#pragma once
// The mixer behind AudioSource. A backend owns voices: one clip playing from its start, looped or
// not, at a gain and a position relative to the listener.
//
// Implemented by OpenAlBackend (a device, or OpenAL's loopback device for tests) and SilentBackend
// (no output; keeps the same timing from the frame clock so isPlaying and clip ends behave alike).
// One backend serves every World of the process; each World's audio holds and advances only its
// own voices (AudioContext). Not implemented: streaming, pitch, effects, Doppler.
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
    /// Whether it plays clips' samples (the silent backend needs only their lengths).
    virtual bool playsSamples() const { return true; }

    /// A new idle voice, or kNoVoice when the backend has no room left.
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    /// Plays `clip` on the voice from its start, replacing what it played.
    virtual void Start(VoiceId voice, const AudioClipPtr& clip, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// Playing, or held (by the backend's pause or the voice's own hold).
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Seconds into the clip.
    virtual double Position(VoiceId voice) const = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// In the listener's frame, engine axes (x right, y up, z forward); zero is "at the ears".
    virtual void SetRelativePosition(VoiceId voice, const Vec3& position) = 0;

    /// Holds one voice where it is (its World is paused) until released; Start keeps the hold.
    virtual void SetHeld(VoiceId voice, bool held) = 0;
    /// The frame clock of the voice's World moved on: a backend without a device of its own
    /// moves the voice's play position (a device keeps its own time and ignores this).
    virtual void Advance(VoiceId voice, float unscaledDeltaTime) = 0;

    virtual void SetMasterGain(float gain) = 0;
    /// Holds every voice where it is; nothing advances until resumed.
    virtual void SetPaused(bool paused) = 0;
    /// Housekeeping, once per frame of each World that plays sound.
    virtual void Update() = 0;
};

}  // namespace Engine
