#pragma once
// OpenAlBackend: voices are OpenAL sources, clips become AL buffers on first play (freed once no
// one holds the clip). Every source is listener-relative; the audio system hands it the position
// in the listener's frame, so 2D voices sit at the ears and 3D ones get OpenAL's distance
// attenuation and panning.
//
// Implements: playback on the default device, or on OpenAL Soft's loopback device whose samples
// the caller renders (tests). Pause and a voice's hold pause the sources that were playing. Opening
// is quiet: OpenAL Soft's and ALSA's own error lines are held back (ALSOFT_LOGLEVEL, when the user
// has not set it, and ALSA's error handler during the open); the caller reports the failure. Does
// not implement: device loss recovery, streaming, more than the device's source limit (CreateVoice
// fails).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace Engine {

class OpenAlBackend final : public AudioBackend {
public:
    /// The system's default output device; nullptr with the reason when none opens.
    static std::unique_ptr<OpenAlBackend> OpenDevice(std::string* error);
    /// A loopback device rendering 32-bit float samples on request (mono or stereo).
    static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate, int channels, std::string* error);
    ~OpenAlBackend() override;

    std::string_view name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Start(VoiceId voice, const AudioClipPtr& clip, bool loop) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetRelativePosition(VoiceId voice, const Vec3& position) override;
    void SetHeld(VoiceId voice, bool held) override;
    void Advance(VoiceId, float) override {}
    void SetMasterGain(float gain) override;
    void SetPaused(bool paused) override;
    void Update() override;

    /// Loopback only: renders `frames` frames of interleaved float samples.
    std::vector<float> Render(int frames);
    int outputChannels() const { return channels_; }

private:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, int channels);
    void MakeCurrent() const;
    unsigned BufferFor(const AudioClipPtr& clip);

    struct Voice {
        unsigned source = 0;
        bool used = false;
        bool hold = false;        // SetHeld(true): its World is paused
        bool pausedByUs = false;  // paused by the backend's pause or the hold, not by the clip's end
        AudioClipPtr clip;
    };
    /// Pauses or resumes the voice's source to match the backend's pause and the voice's hold.
    void Reconcile(Voice& v);
    const Voice* Find(VoiceId id) const;
    Voice* Find(VoiceId id) { return const_cast<Voice*>(static_cast<const OpenAlBackend*>(this)->Find(id)); }

    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int channels_;
    bool paused_ = false;
    std::vector<Voice> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace Engine
