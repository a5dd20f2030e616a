#pragma once
// The audio system: one backend for the process, the pool of one-shot voices, and the per-frame
// update (listener pose, 3D positions, ending one-shots) that runs in the Late stage of the World
// the first AudioSource attaches it to.
//
// The backend opens on first use: the default OpenAL device, or, when none opens, the silent
// backend with one warning. Headless runs and tests pick one with UseSilentBackend / UseBackend.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace Engine {

class World;
class AudioSource;

namespace Audio {

/// A voice of the current backend; stale once the backend is replaced.
struct Voice {
    VoiceId id = kNoVoice;
    int generation = 0;
};

AudioBackend& Backend();
/// Replaces the backend (every voice of the old one goes silent and stale).
void UseBackend(std::unique_ptr<AudioBackend> backend);
void UseSilentBackend();
/// Drops the backend; the next use opens the default again.
void Shutdown();

/// The app's own pause (background, interstitial); a paused World pauses audio as well.
void SetPaused(bool paused);
bool IsPaused();
/// --mute: everything keeps its timing, nothing is heard.
void SetMuted(bool muted);
bool IsMuted();
/// The player's master volume, 0 to 1 (clamped; not a number counts as 1): scales every voice.
void SetMasterVolume(float volume);
float MasterVolume();

/// Runs the per-frame update in this World's Late stage (once per World; safe to repeat).
void Attach(World& world);

Voice CreateVoice();
void DestroyVoice(Voice& voice);
bool IsLive(const Voice& voice);
bool IsPlaying(const Voice& voice);

/// A pooled voice that plays `clip` once and returns to the pool when it ends. With an owner it
/// follows the owner's position, volume and spatial blend and is cut by StopOneShots(owner).
void PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner, const Vec3& position);
void StopOneShots(const AudioSource* owner);
int OneShotCount(const AudioSource* owner);
/// Most one-shots alive at once; the oldest is cut for a new one beyond this.
constexpr int kMaxOneShots = 48;

/// Position of a world point in the listener's frame (x right, y up, z forward), scaled by blend.
Vec3 ListenerRelative(const Vec3& worldPosition, float spatialBlend);

/// Internal: AudioSource registers itself while it lives.
void Register(AudioSource* source);
void Unregister(AudioSource* source);

}  // namespace Audio
}  // namespace Engine
