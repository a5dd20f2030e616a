/*
 * Finds interactables from scene objects and converts between the interface and the component
 * handles used to store them.
 */
#include "game/Interaction/IInteractable.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace Brevmoor::Interaction {

IInteractable* IInteractable::FindInParents(const Engine::SceneObject& object) {
    return object.GetComponentInParent<IInteractable>();
}

IInteractable* IInteractable::FindInParents(Engine::Collider& collider) {
    return FindInParents(static_cast<Engine::Component&>(collider).object());
}

Engine::Component* IInteractable::ComponentOf(IInteractable* target) {
    // The interface does not derive from Component, so this casts across to the object's other
    // base. A null target, or one that is no component, gives nullptr, and RefOf then builds its
    // handle from that.
    return dynamic_cast<Engine::Component*>(target);
}

Engine::ComponentRef<Engine::Component> IInteractable::RefOf(IInteractable* target) {
    return Engine::ComponentRef<Engine::Component>(ComponentOf(target));
}

IInteractable* IInteractable::Resolve(const Engine::ComponentRef<Engine::Component>& ref) {
    return dynamic_cast<IInteractable*>(ref.get());
}

}  // namespace Brevmoor::Interaction
