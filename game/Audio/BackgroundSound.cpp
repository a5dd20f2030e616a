#include "game/Audio/BackgroundSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace Brevmoor::Audio {

Engine::AudioSource& PrepareFlatSource(Engine::Component& owner,
                                       Engine::ComponentRef<Engine::AudioSource>& source, bool loop,
                                       float volume) {
    if (!source) {
        auto* made = owner.object().AddComponent<Engine::AudioSource>();
        made->playOnAwake = false;
        source = made;
    }
    Engine::AudioSource& s = *source;
    s.loop = loop;
    s.volume = volume;
    s.spatialBlend = 0.f;
    return s;
}

}  // namespace Brevmoor::Audio
