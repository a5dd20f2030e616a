#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine::Audio {
namespace {

struct OneShot {
    Voice voice;
    const AudioSource* owner;  // nullptr: a clip at a point
    Vec3 position;
    float volume;
};

struct System {
    std::unique_ptr<AudioBackend> backend;
    int generation = 0;
    bool paused = false;
    bool worldPaused = false;
    bool muted = false;
    float masterVolume = 1.f;
    bool warned = false;
    std::vector<AudioSource*> sources;
    std::vector<OneShot> oneShots;  // oldest first
    std::vector<Voice> idle;        // pooled voices waiting for a one-shot
    World* attached = nullptr;
    World::HookId hook = 0;
    Vec3 listenerPosition{0.f};
    Quat listenerRotation{1.f, 0.f, 0.f, 0.f};
};

System& S() {
    static System s;
    return s;
}

void ApplyGlobalState() {
    System& s = S();
    s.backend->SetMasterGain(s.muted ? 0.f : s.masterVolume);
    s.backend->SetPaused(s.paused || s.worldPaused);
}

// Detaches when the World that holds the hook is destroyed with it.
struct AttachmentGuard {
    World* world;
    ~AttachmentGuard() {
        if (S().attached == world) S().attached = nullptr;
    }
};

float OneShotGain(const OneShot& o) {
    return o.owner ? o.owner->clampedVolume() * o.volume : o.volume;
}

Vec3 OneShotRelative(const OneShot& o) {
    if (!o.owner) return ListenerRelative(o.position, 1.f);
    return ListenerRelative(o.owner->transform().position(), o.owner->spatialBlend);
}

void Update(World& world) {
    System& s = S();
    AudioBackend& b = Backend();
    s.worldPaused = world.paused();
    ApplyGlobalState();
    if (s.paused || s.worldPaused) return;
    b.Update(world.unscaledDeltaTime());

    if (AudioListener* l = AudioListener::Current()) {
        s.listenerPosition = l->transform().position();
        s.listenerRotation = l->transform().rotation();
    } else {
        s.listenerPosition = Vec3(0.f);
        s.listenerRotation = Quat(1.f, 0.f, 0.f, 0.f);
    }
    for (AudioSource* src : s.sources)
        if (src->isActiveAndEnabled()) src->ApplyToVoice();

    for (size_t i = 0; i < s.oneShots.size();) {
        OneShot& o = s.oneShots[i];
        if (!IsPlaying(o.voice)) {
            if (IsLive(o.voice)) s.idle.push_back(o.voice);
            s.oneShots.erase(s.oneShots.begin() + static_cast<long>(i));
            continue;
        }
        b.SetGain(o.voice.id, OneShotGain(o));
        b.SetRelativePosition(o.voice.id, OneShotRelative(o));
        ++i;
    }
}

}  // namespace

AudioBackend& Backend() {
    System& s = S();
    if (!s.backend) {
        std::string reason;
        std::unique_ptr<AudioBackend> b = OpenAlBackend::OpenDevice(&reason);
        if (!b) {
            if (!s.warned) Log::Warning("[Audio] " + reason + "; sound is silent");
            s.warned = true;
            b = std::make_unique<SilentBackend>();
        }
        UseBackend(std::move(b));
    }
    return *s.backend;
}

void UseBackend(std::unique_ptr<AudioBackend> backend) {
    System& s = S();
    s.oneShots.clear();
    s.idle.clear();
    s.backend.reset();  // the old backend goes before the new one makes its context current
    s.backend = backend ? std::move(backend) : std::make_unique<SilentBackend>();
    ++s.generation;
    ApplyGlobalState();
}

void UseSilentBackend() {
    UseBackend(std::make_unique<SilentBackend>());
}

void Shutdown() {
    System& s = S();
    s.oneShots.clear();
    s.idle.clear();
    s.backend.reset();
    ++s.generation;
}

void SetPaused(bool paused) {
    S().paused = paused;
    if (S().backend) ApplyGlobalState();
}
bool IsPaused() {
    return S().paused || S().worldPaused;
}
void SetMuted(bool muted) {
    S().muted = muted;
    if (S().backend) ApplyGlobalState();
}
bool IsMuted() {
    return S().muted;
}
void SetMasterVolume(float volume) {
    S().masterVolume = std::isnan(volume) ? 1.f : std::clamp(volume, 0.f, 1.f);
    if (S().backend) ApplyGlobalState();
}
float MasterVolume() {
    return S().masterVolume;
}

void Attach(World& world) {
    System& s = S();
    if (s.attached == &world) return;
    if (s.attached) s.attached->RemoveStageHook(s.hook);
    s.attached = &world;
    auto guard = std::make_shared<AttachmentGuard>(&world);
    World* w = &world;
    // Runs while paused too, so a paused World pauses the sound.
    s.hook = world.AddStageHook(
        FrameStage::Late, [w, guard] { Update(*w); }, StageOrder::kAudio, true);
}

Voice CreateVoice() {
    AudioBackend& b = Backend();
    return Voice{b.CreateVoice(), S().generation};
}

void DestroyVoice(Voice& voice) {
    if (IsLive(voice)) S().backend->DestroyVoice(voice.id);
    voice = Voice{};
}

bool IsLive(const Voice& voice) {
    return voice.id != kNoVoice && voice.generation == S().generation && S().backend;
}

bool IsPlaying(const Voice& voice) {
    return IsLive(voice) && S().backend->IsPlaying(voice.id);
}

void PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner, const Vec3& position) {
    if (!clip) return;
    System& s = S();
    AudioBackend& b = Backend();
    if (static_cast<int>(s.oneShots.size()) >= kMaxOneShots) {
        b.Stop(s.oneShots.front().voice.id);
        s.idle.push_back(s.oneShots.front().voice);
        s.oneShots.erase(s.oneShots.begin());
    }
    Voice v;
    while (!s.idle.empty() && !IsLive(v)) {
        v = s.idle.back();
        s.idle.pop_back();
    }
    if (!IsLive(v)) v = CreateVoice();
    if (!IsLive(v)) return;  // the device has no source left: this sound is dropped
    OneShot o{v, owner, position, volume};
    b.SetGain(v.id, OneShotGain(o));
    b.SetRelativePosition(v.id, OneShotRelative(o));
    b.Start(v.id, clip, false);
    s.oneShots.push_back(o);
}

void StopOneShots(const AudioSource* owner) {
    System& s = S();
    for (size_t i = 0; i < s.oneShots.size();) {
        if (s.oneShots[i].owner != owner) {
            ++i;
            continue;
        }
        if (IsLive(s.oneShots[i].voice)) {
            s.backend->Stop(s.oneShots[i].voice.id);
            s.idle.push_back(s.oneShots[i].voice);
        }
        s.oneShots.erase(s.oneShots.begin() + static_cast<long>(i));
    }
}

int OneShotCount(const AudioSource* owner) {
    auto& list = S().oneShots;
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [&](auto& o) { return o.owner == owner; }));
}

Vec3 ListenerRelative(const Vec3& worldPosition, float spatialBlend) {
    float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend == 0.f) return Vec3(0.f);
    System& s = S();
    Vec3 local = glm::inverse(s.listenerRotation) * (worldPosition - s.listenerPosition);
    return local * blend;
}

void Register(AudioSource* source) {
    S().sources.push_back(source);
}
void Unregister(AudioSource* source) {
    std::erase(S().sources, source);
}

}  // namespace Engine::Audio
