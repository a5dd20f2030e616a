/*
 * Views the collider through its Component base to reach the object that owns it; the tag test
 * then runs on that object.
 */
#include "game/Gameplay/PlayerTag.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace Brevmoor::Gameplay {

Engine::SceneObject& ColliderObject(Engine::Collider& collider) {
    return static_cast<Engine::Component&>(collider).object();
}

bool ColliderHasTag(Engine::Collider& collider, std::string_view tag) {
    return ColliderObject(collider).CompareTag(tag);
}

}  // namespace Brevmoor::Gameplay
