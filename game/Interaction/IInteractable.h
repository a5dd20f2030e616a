#pragma once
// Anything the player can act on: a prompt text and an action. Every interactable is a scene
// component (it derives from Engine::Component as well), so the interactor and the collector find
// it on a collider's object or its parents and hold it through a component handle.
#include <string>

#include "engine/core/Ref.h"

namespace Engine {
class Collider;
class Component;
class SceneObject;
}  // namespace Engine

namespace Brevmoor::Interaction {

class PlayerInteractor;

class IInteractable {
public:
    virtual ~IInteractable() = default;

    /// The text the prompt shows while this is the interactor's target.
    virtual std::string Prompt() const = 0;
    /// Performs the object's action; `interactor` is the one that asked (null when none did).
    virtual void Interact(PlayerInteractor* interactor) = 0;

    /// The first interactable on the object or one of its parents, or nullptr.
    static IInteractable* FindInParents(const Engine::SceneObject& object);
    /// The same, starting from the collider's object.
    static IInteractable* FindInParents(Engine::Collider& collider);
    /// The component that is this interactable (nullptr for none).
    static Engine::Component* ComponentOf(IInteractable* target);
    /// A handle that reads as none once the component is destroyed.
    static Engine::ComponentRef<Engine::Component> RefOf(IInteractable* target);
    /// The interactable behind a handle, or nullptr once it is destroyed.
    static IInteractable* Resolve(const Engine::ComponentRef<Engine::Component>& ref);
};

}  // namespace Brevmoor::Interaction
