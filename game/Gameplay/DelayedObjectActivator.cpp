#include "game/Gameplay/DelayedObjectActivator.h"

#include "engine/core/Reflect.h"

namespace Brevmoor::Gameplay {

void DelayedObjectActivator::Describe(Engine::ClassBuilder<DelayedObjectActivator>& c) {
    c.Field("delay", &DelayedObjectActivator::delay);
    c.Field("activateOnStart", &DelayedObjectActivator::activateOnStart);
    c.Field("oneTimeOnly", &DelayedObjectActivator::oneTimeOnly);
    c.Field("cancelOnDisable", &DelayedObjectActivator::cancelOnDisable);
    c.State("hasActivated", &DelayedObjectActivator::hasActivated);
    c.State("isActivating", &DelayedObjectActivator::isActivating);
    // Shows the handle as a yes or no: generation 0 is the empty handle, the same test the
    // stopping code uses.
    c.StateFn("pendingRoutine",
              [](const DelayedObjectActivator& a) { return a.pendingRoutine.handle().generation != 0; });
    c.Method("ActivateWithDelay", &DelayedObjectActivator::ActivateWithDelay);
    c.Method("ActivateImmediately", &DelayedObjectActivator::ActivateImmediately);
    c.Method("ResetActivator", &DelayedObjectActivator::ResetActivator);
}

void DelayedObjectActivator::onFirstFrame() {
    if (activateOnStart) ActivateWithDelay();
}

void DelayedObjectActivator::ActivateWithDelay() {
    if ((oneTimeOnly && hasActivated) || isActivating) return;
    pendingRoutine = StartRoutine(ActivateAfterDelay());
    // Set after the start, which relies on the routine pausing at its wait. If it ran to its end
    // inside StartRoutine, its reset to false would be overwritten here and later delayed calls
    // would be refused.
    isActivating = true;
}

Engine::Routine DelayedObjectActivator::ActivateAfterDelay() {
    // Waited even when not above 0: the children then come on in a later frame.
    co_await Engine::WaitSeconds{delay};
    ActivateChildren();
    // Recorded only for one-time use, so HasActivated() stays false for a repeatable activator
    // even after it has run.
    if (oneTimeOnly) hasActivated = true;
    pendingRoutine = {};
    isActivating = false;
}

void DelayedObjectActivator::ActivateImmediately() {
    // isActivating is not checked, so a call during the delay switches the children on right away.
    if (oneTimeOnly && hasActivated) return;
    ActivateChildren();
    if (oneTimeOnly) hasActivated = true;
    // A pending delayed activation keeps running and switches the children on again.
    pendingRoutine = {};
    isActivating = false;
}

void DelayedObjectActivator::ActivateChildren() {
    auto& t = transform();
    // Reaches direct children only; deeper objects keep their own active flag.
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* child = t.GetChild(i)) child->object().SetActive(true);
}

void DelayedObjectActivator::ResetActivator() {
    hasActivated = false;
    isActivating = false;
    // Stopping the pending routine keeps the children from coming on after the reset. Children
    // that are already on stay on.
    if (pendingRoutine.handle().generation != 0) {
        StopRoutine(pendingRoutine);
        pendingRoutine = {};
    }
}

void DelayedObjectActivator::onDisabled() {
    // A cancelled wait does not count as an activation: hasActivated is untouched, so a later
    // ActivateWithDelay starts again with the full delay.
    if (cancelOnDisable && pendingRoutine.handle().generation != 0) {
        StopRoutine(pendingRoutine);
        pendingRoutine = {};
        isActivating = false;
    }
}

}  // namespace Brevmoor::Gameplay
