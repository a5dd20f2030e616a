#include "engine/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioContext.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/backend/OpenAlBackend.h"
#include "engine/audio/backend/SilentBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine::Audio {
namespace {

// The process's one output. Nothing of any World lives here.
struct Device {
    std::unique_ptr<AudioBackend> backend;
    int generation = 0;
    bool paused = false;
    bool muted = false;
    float masterVolume = 1.f;
    // Survives Shutdown, so reopening on a machine without a device doesn't repeat the warning.
    bool warned = false;
};

Device& D() {
    static Device d;
    return d;
}

// Read by loader threads; the device itself is the main thread's.
std::atomic<bool> gPlaysSamples{true};

void NotePlaysSamples() {
    Device& d = D();
    gPlaysSamples.store(d.backend ? d.backend->playsSamples() : !d.muted, std::memory_order_relaxed);
}

// Needs a backend in place; the setters test for one first, and UseBackend has just installed it.
void ApplyDeviceState() {
    Device& d = D();
    d.backend->SetMasterGain(d.muted ? 0.f : d.masterVolume);
    d.backend->SetPaused(d.paused);
}

}  // namespace

AudioBackend& Backend() {
    Device& d = D();
    if (!d.backend) {
        std::unique_ptr<AudioBackend> b;
        if (!d.muted) {
            std::string reason;
            b = OpenAlBackend::OpenDevice(&reason);
            if (!b && !d.warned) {
                Log::Warning(fmt::format("[Audio] {}; sound is silent", reason));
                d.warned = true;
            }
        }
        // Muted from the start: nothing would be heard, so no device is opened.
        if (!b) b = std::make_unique<SilentBackend>();
        UseBackend(std::move(b));
    }
    return *d.backend;
}

void UseBackend(std::unique_ptr<AudioBackend> backend) {
    Device& d = D();
    d.backend.reset();  // the old backend goes before the new one makes its context current
    d.backend = backend ? std::move(backend) : std::make_unique<SilentBackend>();
    ++d.generation;  // every World's voices of the old one read stale from now
    ApplyDeviceState();
    NotePlaysSamples();
}

void UseSilentBackend() {
    UseBackend(std::make_unique<SilentBackend>());
}

void Shutdown() {
    Device& d = D();
    d.backend.reset();
    ++d.generation;
    NotePlaysSamples();
}

void SetPaused(bool paused) {
    D().paused = paused;
    if (D().backend) ApplyDeviceState();
}
bool IsAppPaused() {
    return D().paused;
}
bool IsPaused() {
    if (D().paused) return true;
    World* w = World::Current();
    AudioContext* audio = w ? AudioContext::Find(*w) : nullptr;
    return audio && audio->held();
}
void SetMuted(bool muted) {
    D().muted = muted;
    if (D().backend) ApplyDeviceState();
    NotePlaysSamples();
}
bool PlaysSamples() {
    return gPlaysSamples.load(std::memory_order_relaxed);
}
bool IsMuted() {
    return D().muted;
}
void SetMasterVolume(float volume) {
    D().masterVolume = std::isnan(volume) ? 1.f : std::clamp(volume, 0.f, 1.f);
    if (D().backend) ApplyDeviceState();
}
float MasterVolume() {
    return D().masterVolume;
}

void Attach(World& world) {
    AudioContext::Get(world);
}

Voice CreateVoice() {
    // Must come before the generation is read: opening the backend raises the number, and a voice
    // stamped with the earlier one would be stale from birth.
    AudioBackend& b = Backend();
    return Voice{b.CreateVoice(), D().generation};
}

void DestroyVoice(Voice& voice) {
    if (IsLive(voice)) D().backend->DestroyVoice(voice.id);
    // Clearing the handle makes a second destroy harmless, and a stale voice is cleared without
    // touching the new backend.
    voice = Voice{};
}

bool IsLive(const Voice& voice) {
    return voice.id != kNoVoice && voice.generation == D().generation && D().backend;
}

bool IsPlaying(const Voice& voice) {
    return IsLive(voice) && D().backend->IsPlaying(voice.id);
}

void PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner, const Vec3& position) {
    World* world = owner ? &owner->world() : World::Current();
    if (clip && world) AudioContext::Get(*world).PlayOneShot(clip, volume, owner, position);
}

void StopOneShots(const AudioSource* owner) {
    World* world = owner ? &owner->world() : World::Current();
    if (AudioContext* audio = world ? AudioContext::Find(*world) : nullptr) audio->StopOneShots(owner);
}

int OneShotCount(const AudioSource* owner) {
    // Looks in the current World even when an owner is given, unlike StopOneShots, which goes to
    // the owner's World.
    World* world = World::Current();
    AudioContext* audio = world ? AudioContext::Find(*world) : nullptr;
    return audio ? audio->OneShotCount(owner) : 0;
}

}  // namespace Engine::Audio
