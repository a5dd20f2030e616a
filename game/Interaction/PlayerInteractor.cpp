#include "game/Interaction/PlayerInteractor.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/Interaction/DetectionCollector.h"
#include "game/Interaction/IInteractable.h"

namespace Brevmoor::Interaction {

void PlayerInteractor::Describe(Engine::ClassBuilder<PlayerInteractor>& c) {
    c.Field("playerCamera", &PlayerInteractor::playerCamera);
    c.Field("interactDistance", &PlayerInteractor::interactDistance);
    c.Field("interactableMask", &PlayerInteractor::interactableMask);
    c.Field("itemTag", &PlayerInteractor::itemTag);
    c.Field("useDetectionCollector", &PlayerInteractor::useDetectionCollector);
    c.Field("detectionCollector", &PlayerInteractor::detectionCollector);
    c.State("currentTarget", &PlayerInteractor::currentTarget);
    c.Method("TryInteract", &PlayerInteractor::TryInteract);
}

IInteractable* PlayerInteractor::CurrentTarget() const {
    return IInteractable::Resolve(currentTarget);
}

void PlayerInteractor::onCreated() {
    Engine::Camera* camera = Eye();
    if (!useDetectionCollector || detectionCollector) return;
    if (camera) detectionCollector = camera->object().GetComponentInChildren<DetectionCollector>(true);
    if (detectionCollector) return;
    detectionCollector = world().FindFirst<DetectionCollector>(Engine::Include::ActiveOnly);
    auto* found = detectionCollector.get();
    Engine::Log::Info(fmt::format("[PlayerInteractor] DetectionCollector найден в сцене: {}",
                                  (found ? found->object().name() : std::string("не найден"))));
}

void PlayerInteractor::onEnabled() {
    if (!useDetectionCollector) return;
    // Subscribes only here, so a collector assigned later is not followed until the next enable.
    if (auto* collector = detectionCollector.get())
        collectorSubscription_ = collector->OnTargetChanged.Subscribe(
            [this](IInteractable* target) { HandleCollectorTargetChanged(target); });
}

void PlayerInteractor::onDisabled() {
    // Always let go: a subscription kept past a switch to ray mode would keep steering the target.
    collectorSubscription_.Reset();
}

void PlayerInteractor::onFirstFrame() {
    Eye();
}

Engine::Camera* PlayerInteractor::Eye() {
    if (!playerCamera) playerCamera = Engine::Camera::Main();
    return playerCamera.get();
}

void PlayerInteractor::onFrame() {
    if (!useDetectionCollector) UpdateTargetWithRaycast();
}

void PlayerInteractor::HandleCollectorTargetChanged(IInteractable* target) {
    SetCurrentTarget(target);
}

void PlayerInteractor::TryInteract() {
    if (auto* target = CurrentTarget()) target->Interact(this);
}

void PlayerInteractor::UpdateTargetWithRaycast() {
    IInteractable* target = nullptr;
    if (auto* camera = Eye()) {
        const Engine::Transform& eye = camera->transform();
        auto hit = Engine::Physics::Raycast(eye.position(), eye.forward(), interactDistance, interactableMask,
                                            Engine::QueryTriggerInteraction::Collide);
        if (hit) {
            // An untagged hit (a wall in front of the item) hides what is behind it.
            const Engine::SceneObject& hitObject = static_cast<Engine::Component*>(hit->collider)->object();
            if (hitObject.CompareTag(itemTag)) target = IInteractable::FindInParents(hitObject);
        }
    }
    SetCurrentTarget(target);
}

void PlayerInteractor::SetCurrentTarget(IInteractable* newTarget) {
    // Identity of the handle: a target destroyed since it was set still differs from none.
    auto next = IInteractable::RefOf(newTarget);
    if (next.handle() == currentTarget.handle()) return;
    currentTarget = next;
    // Must come after the assignment: a handler that calls CurrentTarget() or TryInteract() then
    // works with the new target.
    OnTargetChanged.Invoke(newTarget);
}

}  // namespace Brevmoor::Interaction
