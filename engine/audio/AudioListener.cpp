/*
 * Finds the ears of a World by walking its active objects until one has an enabled AudioListener.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Engine {

AudioListener* AudioListener::Current() {
    World* world = World::Current();
    return world ? Find(*world) : nullptr;
}

AudioListener* AudioListener::Find(const World& world) {
    AudioListener* found = nullptr;
    world.VisitObjects(Include::ActiveOnly, [&](SceneObject& o) {
        for (AudioListener* l : o.GetComponents<AudioListener>())
            if (l->isActiveAndEnabled()) {
                // Leaving the visit here makes the first match win; a later listener would
                // otherwise overwrite it.
                found = l;
                return false;
            }
        return true;
    });
    return found;
}

}  // namespace Engine

BREVMOOR_COMPONENT(Engine::AudioListener);
