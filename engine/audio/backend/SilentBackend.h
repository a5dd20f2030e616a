#pragma once
// SilentBackend: no device and no output, but each voice keeps its play position from its World's
// frame clock (unscaled frame time through Advance, held while paused), so a clip that does not
// loop ends when it would have ended on a device. Used headless, with --mute, and when no device
// opens.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class SilentBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "silent"; }
    bool playsSamples() const override { return false; }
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
    void Advance(VoiceId voice, float unscaledDeltaTime) override;
    void SetMasterGain(float) override {}
    void SetPaused(bool paused) override { paused_ = paused; }
    void Update() override {}

    float Gain(VoiceId voice) const;
    Vec3 RelativePosition(VoiceId voice) const;

private:
    struct Voice {
        bool used = false;
        bool playing = false;
        bool loop = false;
        bool held = false;
        AudioClipPtr clip;
        double position = 0.0;
        float gain = 1.f;
        Vec3 relative{0.f};
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    std::vector<Voice> voices_;
    bool paused_ = false;
};

}  // namespace Engine
