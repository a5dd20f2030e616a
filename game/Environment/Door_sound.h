#pragma once
// The door clips' sounds: their animation events call AudioEvantPlay(0) or (1), which plays one
// of two clips once on the door object's audio source.
#include "engine/audio/AudioClip.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

class Door_sound : public Engine::Component {
public:
    Engine::AudioClipPtr AudioEvent;
    float VolumeClip1 = 1.f;  // 0..1
    Engine::AudioClipPtr AudioEvent_2;
    float VolumeClip2 = 1.f;  // 0..1

    /// 0 plays AudioEvent, 1 plays AudioEvent_2; other values do nothing.
    void AudioEvantPlay(int i);

    static void Describe(Engine::ClassBuilder<Door_sound>& c);
};
