#pragma once
// Switches on every direct child of its own object after a delay; a pending activation can be
// cancelled.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/async/Routine.h"

namespace Brevmoor::Gameplay {

class DelayedObjectActivator : public Engine::Component {
public:
    float delay = 1.f;
    bool activateOnStart = false;
    bool oneTimeOnly = true;
    bool cancelOnDisable = true;

    void ActivateWithDelay();
    void ActivateImmediately();
    void ResetActivator();
    bool HasActivated() const { return hasActivated; }
    bool IsActivating() const { return isActivating; }

    void onFirstFrame() override;
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<DelayedObjectActivator>& c);

private:
    Engine::Routine ActivateAfterDelay();
    void ActivateChildren();

    bool hasActivated = false;
    bool isActivating = false;
    Engine::RoutineHandle pendingRoutine;
};

}  // namespace Brevmoor::Gameplay
