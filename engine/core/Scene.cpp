/*
 * Copies out a scene's root objects that are not destroyed, leaving the stored list untouched.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace Engine {

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto* o : roots_)
        if (!o->destroyed()) out.push_back(o);
    return out;
}

}  // namespace Engine
