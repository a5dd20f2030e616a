#include "engine/audio/backend/OpenAlBackend.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)  // the browser's OpenAL (over Web Audio) has no extensions
#include <AL/alext.h>
#endif
#include <dlfcn.h>

#include <cstdlib>

namespace Engine {

namespace {

// OpenAL Soft reads its log level at its first call; errors are ours to report, in one line.
void QuietOpenAlLog() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // a level the user set wins
}

// ALSA prints its own errors on stderr unless it is given a handler. OpenAL Soft reaches ALSA
// through the dynamic loader, which hands out this same copy of the library, so the handler set
// here is the one its device probe meets.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietDeviceOpen {
public:
    QuietDeviceOpen() {
        QuietOpenAlLog();
#if !defined(__EMSCRIPTEN__)  // a page has no ALSA and nothing to load it with
        // Never closed: OpenAL keeps using the library.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
            setHandler_ = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
#endif
        if (setHandler_) setHandler_(&IgnoreAlsaError);
    }
    ~QuietDeviceOpen() {
        if (setHandler_) setHandler_(nullptr);  // ALSA's default handler again
    }
    QuietDeviceOpen(const QuietDeviceOpen&) = delete;
    QuietDeviceOpen& operator=(const QuietDeviceOpen&) = delete;

private:
    using SetHandler = int (*)(AlsaErrorHandler);
    SetHandler setHandler_ = nullptr;
};

}  // namespace

OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, int channels)
    : device_(device), context_(context), loopback_(loopback), channels_(channels) {
    MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Engine axes are left-handed with z forward; AL's listener looks down -z by default, and
    // positions are converted on the way in.
    ALfloat orientation[6] = {0.f, 0.f, -1.f, 0.f, 1.f, 0.f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string* error) {
    ALCdevice* device = nullptr;
    {
        QuietDeviceOpen quiet;
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        if (error) *error = "no audio output device opens";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        if (error) *error = "the audio device refuses a context";
        return nullptr;
    }
    alcMakeContextCurrent(context);
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, false, 2));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int sampleRate, int channels, std::string* error) {
    QuietOpenAlLog();
#if defined(__EMSCRIPTEN__)
    (void)sampleRate;
    (void)channels;
    if (error) *error = "OpenAL has no loopback device";
    return nullptr;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (error) *error = "OpenAL has no loopback device";
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        if (error) *error = "the loopback device does not open";
        return nullptr;
    }
    ALCint layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, layout, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        if (error) *error = "the loopback device cannot render this format";
        return nullptr;
    }
    ALCint attrs[] = {ALC_FREQUENCY,
                      sampleRate,
                      ALC_FORMAT_CHANNELS_SOFT,
                      layout,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_HRTF_SOFT,
                      ALC_FALSE,
                      0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        if (error) *error = "the loopback device refuses a context";
        return nullptr;
    }
    alcMakeContextCurrent(context);
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, true, channels == 1 ? 1 : 2));
#endif
}

OpenAlBackend::~OpenAlBackend() {
    MakeCurrent();
    for (Voice& v : voices_)
        if (v.used) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
    for (auto& [clip, b] : buffers_)
        alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlBackend::MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

const OpenAlBackend::Voice* OpenAlBackend::Find(VoiceId id) const {
    if (id < 0 || id >= static_cast<int>(voices_.size()) || !voices_[id].used) return nullptr;
    return &voices_[id];
}

VoiceId OpenAlBackend::CreateVoice() {
    MakeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return kNoVoice;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.f);
    alSourcef(source, AL_MAX_DISTANCE, 500.f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.f);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    Voice voice{source, true, false, false, nullptr};
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].used) {
            voices_[i] = voice;
            return static_cast<VoiceId>(i);
        }
    voices_.push_back(voice);
    return static_cast<VoiceId>(voices_.size() - 1);
}

void OpenAlBackend::DestroyVoice(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return;
    MakeCurrent();
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    alDeleteSources(1, &v->source);
    *v = Voice{};
}

unsigned OpenAlBackend::BufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
    if (it != buffers_.end()) {  // an old clip's address reused
        alDeleteBuffers(1, &it->second.buffer);
        buffers_.erase(it);
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    buffers_[clip.get()] = Buffer{clip, buffer};
    return buffer;
}

void OpenAlBackend::Start(VoiceId id, const AudioClipPtr& clip, bool loop) {
    Voice* v = Find(id);
    if (!v) return;
    MakeCurrent();
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->clip = clip;
    v->pausedByUs = false;
    if (!clip || clip->frameCount() == 0) return;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v->source);
    Reconcile(*v);
}

void OpenAlBackend::Stop(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return;
    MakeCurrent();
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->clip = nullptr;
    v->pausedByUs = false;
}

bool OpenAlBackend::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v || !v->clip) return false;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || (state == AL_PAUSED && v->pausedByUs);
}

double OpenAlBackend::Position(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return 0.0;
    MakeCurrent();
    ALfloat seconds = 0.f;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlBackend::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) {
        MakeCurrent();
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlBackend::SetGain(VoiceId id, float gain) {
    if (Voice* v = Find(id)) {
        MakeCurrent();
        alSourcef(v->source, AL_GAIN, gain < 0.f ? 0.f : gain);
    }
}

void OpenAlBackend::SetRelativePosition(VoiceId id, const Vec3& p) {
    if (Voice* v = Find(id)) {
        MakeCurrent();
        alSource3f(v->source, AL_POSITION, p.x, p.y, -p.z);
    }
}

void OpenAlBackend::SetMasterGain(float gain) {
    MakeCurrent();
    alListenerf(AL_GAIN, gain);
}

void OpenAlBackend::Reconcile(Voice& v) {
    if (!v.used || !v.clip) return;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    bool hold = paused_ || v.hold;
    if (hold && state == AL_PLAYING) {
        alSourcePause(v.source);
        v.pausedByUs = true;
    } else if (!hold && v.pausedByUs) {
        alSourcePlay(v.source);
        v.pausedByUs = false;
    }
}

void OpenAlBackend::SetHeld(VoiceId id, bool held) {
    Voice* v = Find(id);
    if (!v || v->hold == held) return;
    v->hold = held;
    MakeCurrent();
    Reconcile(*v);
}

void OpenAlBackend::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    MakeCurrent();
    for (Voice& v : voices_)
        Reconcile(v);
}

void OpenAlBackend::Update() {
    MakeCurrent();
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<float> OpenAlBackend::Render(int frames) {
    std::vector<float> out(size_t(frames) * size_t(channels_));
    if (!loopback_ || frames <= 0) return out;
#if !defined(__EMSCRIPTEN__)
    MakeCurrent();
    alcRenderSamplesSOFT(device_, out.data(), frames);
#endif
    return out;
}

}  // namespace Engine
