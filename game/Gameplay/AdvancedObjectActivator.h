#pragma once
// Switches one list of objects on and another off, each after its own delay; started on the first
// frame, by the player entering the trigger volume, or by a call.
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Brevmoor::Gameplay {

class AdvancedObjectActivator : public Engine::Component {
public:
    std::vector<Engine::ObjectRef> objectsToActivate;
    std::vector<Engine::ObjectRef> objectsToDeactivate;
    bool activateOnStart = false;
    bool activateOnTrigger = false;
    bool oneTimeOnly = true;
    bool debugMode = false;
    std::string playerTag = "Player";
    float activateDelay = 0.f;
    float deactivateDelay = 0.f;

    void ActivateObjectsWithDelay();
    void ForceActivate();
    void ResetActivator();
    bool IsActivated() const { return hasActivated; }

    void onFirstFrame() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<AdvancedObjectActivator>& c);

private:
    Engine::Routine ActivateObjects();
    Engine::Routine DeactivateObjects();

    bool hasActivated = false;
};

}  // namespace Brevmoor::Gameplay
