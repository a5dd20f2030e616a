#pragma once
// Switches the listed objects on when the player walks into the trigger volume.
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Brevmoor::Gameplay {

class ObjectActivator : public Engine::Component {
public:
    std::vector<Engine::ObjectRef> objectsToActivate;
    std::string playerTag = "Player";
    bool activateOnce = true;

    bool HasActivated() const { return hasActivated; }
    void onZoneEnter(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<ObjectActivator>& c);

private:
    bool hasActivated = false;
};

}  // namespace Brevmoor::Gameplay
