#include "engine/audio/backend/SilentBackend.h"

#include <cmath>

namespace Engine {

SilentBackend::Voice* SilentBackend::Find(VoiceId id) {
    if (id < 0 || id >= static_cast<int>(voices_.size()) || !voices_[id].used) return nullptr;
    return &voices_[id];
}
const SilentBackend::Voice* SilentBackend::Find(VoiceId id) const {
    return const_cast<SilentBackend*>(this)->Find(id);
}

VoiceId SilentBackend::CreateVoice() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].used) {
            voices_[i] = Voice{};
            voices_[i].used = true;
            return static_cast<VoiceId>(i);
        }
    voices_.push_back(Voice{});
    voices_.back().used = true;
    return static_cast<VoiceId>(voices_.size() - 1);
}

void SilentBackend::DestroyVoice(VoiceId id) {
    if (Voice* v = Find(id)) *v = Voice{};
}

void SilentBackend::Start(VoiceId id, const AudioClipPtr& clip, bool loop) {
    Voice* v = Find(id);
    if (!v) return;
    v->clip = clip;
    v->loop = loop;
    v->position = 0.0;
    v->playing = clip && clip->frameCount() > 0;
}

void SilentBackend::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        v->playing = false;
        v->position = 0.0;
    }
}

bool SilentBackend::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->playing;
}

double SilentBackend::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->position : 0.0;
}

void SilentBackend::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) v->loop = loop;
}
void SilentBackend::SetGain(VoiceId id, float gain) {
    if (Voice* v = Find(id)) v->gain = gain;
}
void SilentBackend::SetRelativePosition(VoiceId id, const Vec3& position) {
    if (Voice* v = Find(id)) v->relative = position;
}
float SilentBackend::Gain(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->gain : 0.f;
}
Vec3 SilentBackend::RelativePosition(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->relative : Vec3(0.f);
}

void SilentBackend::SetHeld(VoiceId id, bool held) {
    if (Voice* v = Find(id)) v->held = held;
}

void SilentBackend::Advance(VoiceId id, float dt) {
    Voice* v = Find(id);
    if (!v || !v->playing || v->held || paused_ || dt <= 0.f) return;
    double length = v->clip->length();
    v->position += dt;
    // Summed float frame times land a hair short of the end; a device would have finished.
    if (v->position < length - 1e-5) return;
    if (v->loop) {
        v->position = std::fmod(v->position, length);
    } else {
        v->playing = false;
        v->position = 0.0;
    }
}

}  // namespace Engine
