#include "tests/soak/SceneIds.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Soak {

Engine::SceneObject* SceneIds::Find(const std::string& id) {
    Engine::ObjectRef& ref = known_[id];
    if (Engine::SceneObject* o = ref.get()) {
        // A scene being left may still hold its objects while the next one is active.
        const Engine::Scene* scene = &o->scene();
        if (scene == &world_.activeScene() || scene == &world_.persistentScene()) return o;
    }
    Engine::SceneObject* found = world_.FindByIdOrPath(id);
    ref = found;
    return found;
}

Engine::SceneObject* SceneIds::Find(Engine::World& world, const std::string& id) {
    return world.Context<SceneIds>().Find(id);
}

}  // namespace Soak
