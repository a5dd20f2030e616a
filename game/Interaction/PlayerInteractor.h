#pragma once
// Keeps the one interactable the player is aimed at, announces every change of it, and acts on
// it when asked. The target comes from a ray cast from the camera every frame, or (the default)
// from the DetectionCollector's choice.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace Engine {
class Camera;
}  // namespace Engine

namespace Brevmoor::Interaction {

class IInteractable;
class DetectionCollector;

class PlayerInteractor : public Engine::Component {
public:
    Engine::ComponentRef<Engine::Camera> playerCamera;
    float interactDistance = 3.f;
    int interactableMask = Engine::Physics::kAllLayers;
    std::string itemTag = "Pickupitem";
    /// True: follow the collector; false: cast a ray every frame.
    bool useDetectionCollector = true;
    Engine::ComponentRef<DetectionCollector> detectionCollector;

    /// Raised with the new target (possibly none) each time the target changes, never twice
    /// in a row with the same one. Handlers run inside the change, after the target is set.
    Engine::Event<IInteractable*> OnTargetChanged;

    /// The current target, or nullptr (also once its component is destroyed).
    IInteractable* CurrentTarget() const;
    /// Runs the current target's Interact; nothing without a target.
    void TryInteract();
    /// Follows the collector's choice.
    void HandleCollectorTargetChanged(IInteractable* target);

    /// Fills the camera and, in collector mode, the collector.
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    /// A camera that was not yet on at creation (a child of the player, or one switched on
    /// later) is taken once it is.
    void onFirstFrame() override;
    /// Ray mode only: re-aims every frame.
    void onFrame() override;

    static void Describe(Engine::ClassBuilder<PlayerInteractor>& c);

private:
    /// The configured camera, or else the main camera once there is one.
    Engine::Camera* Eye();
    void UpdateTargetWithRaycast();
    void SetCurrentTarget(IInteractable* newTarget);

    Engine::ComponentRef<Engine::Component> currentTarget;
    Engine::Subscription collectorSubscription_;
};

}  // namespace Brevmoor::Interaction
