#pragma once
// Wind and rain loops for the whole run: one pair of volumes outdoors, a quieter pair indoors,
// faded between when the player crosses an IndoorZone. One live controller for the run
// (BackgroundSound).
#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Audio/BackgroundSound.h"

namespace Engine {
class AudioSource;
}

namespace Brevmoor::Audio {

class AmbientSoundController : public BackgroundSound<AmbientSoundController> {
public:
    Engine::ComponentRef<Engine::AudioSource> windSource;
    Engine::ComponentRef<Engine::AudioSource> rainSource;
    Engine::AudioClipPtr windClip;
    Engine::AudioClipPtr rainClip;
    float outdoorWindVolume = 0.6f;
    float outdoorRainVolume = 0.5f;
    float indoorWindVolume = 0.2f;
    float indoorRainVolume = 0.1f;
    float fadeDuration = 2.f;

    /// Starts both loops at once at the pair for where the player is (the zone state last
    /// applied, unless the zone that applied it has been unloaded since: a scene started again
    /// starts outdoors) and cancels a fade-out still running. Nothing while already playing.
    void StartAmbientSounds();
    /// Fades both loops to silence over fadeDuration, then stops them. Nothing when not playing.
    void StopAmbientSounds();
    /// Fades toward the indoor or outdoor pair when the state changes, playing or not.
    void SetIndoorOutdoorState(bool indoors);
    /// The same, told by a zone the player entered or left.
    void SetStateFromZone(bool indoors, const Engine::Component& zone);

    bool IsIndoors() const { return isIndoors; }
    bool IsPlaying() const { return isPlaying; }

    static void Describe(Engine::ClassBuilder<AmbientSoundController>& c);

private:
    /// Both loops silent, ready to start.
    void SetupAudioSources() override;
    /// Both loops from their current volumes to these over fadeDuration; stopped at the end if
    /// `thenStop`.
    Engine::Routine FadeVolumes(float windTarget, float rainTarget, bool thenStop);

    bool isIndoors = false;
    bool isPlaying = false;
    Engine::ComponentRef<Engine::Component> stateZone;  // the zone that applied the state, if one did
    bool stateFromZone = false;
    Engine::RoutineHandle fadeOutRoutine;
};

}  // namespace Brevmoor::Audio
