#include "game/Gameplay/AdvancedObjectActivator.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/Gameplay/PlayerTag.h"

namespace Brevmoor::Gameplay {

void AdvancedObjectActivator::Describe(Engine::ClassBuilder<AdvancedObjectActivator>& c) {
    c.Field("objectsToActivate", &AdvancedObjectActivator::objectsToActivate);
    c.Field("objectsToDeactivate", &AdvancedObjectActivator::objectsToDeactivate);
    c.Field("activateOnStart", &AdvancedObjectActivator::activateOnStart);
    c.Field("activateOnTrigger", &AdvancedObjectActivator::activateOnTrigger);
    c.Field("oneTimeOnly", &AdvancedObjectActivator::oneTimeOnly);
    c.Field("debugMode", &AdvancedObjectActivator::debugMode);
    c.Field("playerTag", &AdvancedObjectActivator::playerTag);
    c.Field("activateDelay", &AdvancedObjectActivator::activateDelay);
    c.Field("deactivateDelay", &AdvancedObjectActivator::deactivateDelay);
    c.State("hasActivated", &AdvancedObjectActivator::hasActivated);
    c.Method("ActivateObjectsWithDelay", &AdvancedObjectActivator::ActivateObjectsWithDelay);
    c.Method("ForceActivate", &AdvancedObjectActivator::ForceActivate);
    c.Method("ResetActivator", &AdvancedObjectActivator::ResetActivator);
}

void AdvancedObjectActivator::onFirstFrame() {
    if (activateOnStart) ActivateObjectsWithDelay();
}

void AdvancedObjectActivator::ActivateObjectsWithDelay() {
    // Without oneTimeOnly nothing is refused here, so a call during a pending delay starts a
    // further pair of routines.
    if (oneTimeOnly && hasActivated) return;
    // Set before the routines wait: with oneTimeOnly and a delay of 3 s, a second entry after 1 s
    // is already refused.
    hasActivated = true;
    if (debugMode) Engine::Log::Info("AdvancedObjectActivator: Starting activation sequence");
    // Both delays count from this call because neither routine waits for the other: with 2 and 5
    // the first list comes on at about 2 s and the second goes off at about 5 s, not 7.
    if (!objectsToActivate.empty()) StartRoutine(ActivateObjects());
    if (!objectsToDeactivate.empty()) StartRoutine(DeactivateObjects());
}

void AdvancedObjectActivator::ForceActivate() {
    // Clearing the flag gets this call past the one-time guard; the call sets it again, so later
    // ordinary calls are refused as before.
    hasActivated = false;
    ActivateObjectsWithDelay();
}

void AdvancedObjectActivator::ResetActivator() {
    // Opens the one-time guard again but leaves waiting routines running and switches no object
    // back.
    hasActivated = false;
}

Engine::Routine AdvancedObjectActivator::ActivateObjects() {
    if (activateDelay > 0.f) co_await Engine::WaitSeconds{activateDelay};
    for (auto& ref : objectsToActivate) {
        auto* o = ref.get();
        if (!o) continue;
        o->SetActive(true);
        if (debugMode) Engine::Log::Info(fmt::format("AdvancedObjectActivator: Activated {}", o->name()));
    }
}

Engine::Routine AdvancedObjectActivator::DeactivateObjects() {
    if (deactivateDelay > 0.f) co_await Engine::WaitSeconds{deactivateDelay};
    for (auto& ref : objectsToDeactivate) {
        auto* o = ref.get();
        if (!o) continue;
        o->SetActive(false);
        if (debugMode) Engine::Log::Info(fmt::format("AdvancedObjectActivator: Deactivated {}", o->name()));
    }
}

void AdvancedObjectActivator::onZoneEnter(Engine::Collider& other) {
    if (!activateOnTrigger || !ColliderHasTag(other, playerTag)) return;
    if (debugMode)
        Engine::Log::Info(fmt::format("AdvancedObjectActivator: Player entered trigger - {}",
                                      ColliderObject(other).name()));
    ActivateObjectsWithDelay();
}

void AdvancedObjectActivator::onZoneExit(Engine::Collider& other) {
    if (activateOnTrigger && ColliderHasTag(other, playerTag) && debugMode)
        Engine::Log::Info(
            fmt::format("AdvancedObjectActivator: Player exited trigger - {}", ColliderObject(other).name()));
}

}  // namespace Brevmoor::Gameplay
