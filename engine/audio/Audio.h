#pragma once
// The audio device and the calls that reach a World's audio. The backend is the process's one
// device: it opens on first use (the default OpenAL device, or, when none opens, the silent backend
// with one warning; with SetMuted(true) before that, the silent backend and no device at all).
// Headless runs and tests pick one with UseSilentBackend / UseBackend. Everything per World (its
// sources, one-shots, listener and pause) lives in that World's AudioContext (AudioContext.h).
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

/// The app's own pause (background, interstitial): holds every World's voices at once.
void SetPaused(bool paused);
/// The app's pause, or the current World paused.
bool IsPaused();
/// The app's pause alone.
bool IsAppPaused();
/// --mute: everything keeps its timing, nothing is heard. Set before the first sound, no device
/// is opened for the rest of the run.
void SetMuted(bool muted);
bool IsMuted();
/// Whether the clips loaded now will be played: no silent backend chosen, and not muted before a
/// device opened. Any thread: a loader decodes such clips as they load, off the main thread.
bool PlaysSamples();
/// The player's master volume, 0 to 1 (clamped; not a number counts as 1): scales every voice.
void SetMasterVolume(float volume);
float MasterVolume();

/// Makes the World's audio (its per-frame update in the Late stage); safe to repeat.
void Attach(World& world);

Voice CreateVoice();
void DestroyVoice(Voice& voice);
bool IsLive(const Voice& voice);
bool IsPlaying(const Voice& voice);

/// A pooled voice that plays `clip` once and returns to the pool when it ends. With an owner it
/// follows the owner's position, volume and spatial blend and is cut by StopOneShots(owner). In
/// the owner's World, or without one in the current World.
void PlayOneShot(const AudioClipPtr& clip, float volume, const AudioSource* owner, const Vec3& position);
void StopOneShots(const AudioSource* owner);
/// One-shots of `owner` (nullptr: clips at a point) playing in the current World.
int OneShotCount(const AudioSource* owner);
/// Most one-shots alive at once in a World; the oldest is cut for a new one beyond this.
constexpr int kMaxOneShots = 48;

}  // namespace Audio
}  // namespace Engine
