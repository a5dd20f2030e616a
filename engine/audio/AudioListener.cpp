#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
// The World's enabled listeners, in the order they were enabled.
struct EnabledListeners {
    explicit EnabledListeners(World&) {}
    std::vector<AudioListener*> list;
};
}  // namespace

void AudioListener::onEnabled() {
    world().Context<EnabledListeners>().list.push_back(this);
}

void AudioListener::onDisabled() {
    if (auto* enabled = world().FindContext<EnabledListeners>()) std::erase(enabled->list, this);
}

AudioListener* AudioListener::Current() {
    World* world = World::Current();
    return world ? Find(*world) : nullptr;
}

AudioListener* AudioListener::Find(const World& world) {
    const auto* enabled = world.FindContext<EnabledListeners>();
    if (!enabled || enabled->list.empty()) return nullptr;
    if (enabled->list.size() == 1) return enabled->list.front();
    // Which of several comes first is the scene search's order.
    AudioListener* found = nullptr;
    world.VisitObjects(Include::ActiveOnly, [&](SceneObject& o) {
        for (AudioListener* l : o.GetComponents<AudioListener>())
            if (l->isActiveAndEnabled()) {
                found = l;
                return false;
            }
        return true;
    });
    return found;
}

}  // namespace Engine
