#include "game/Gameplay/ObjectActivator.h"

#include "engine/core/Reflect.h"
#include "game/Gameplay/PlayerTag.h"

namespace Brevmoor::Gameplay {

void ObjectActivator::Describe(Engine::ClassBuilder<ObjectActivator>& c) {
    c.Field("objectsToActivate", &ObjectActivator::objectsToActivate);
    c.Field("playerTag", &ObjectActivator::playerTag);
    c.Field("activateOnce", &ObjectActivator::activateOnce);
    c.State("hasActivated", &ObjectActivator::hasActivated);
}

void ObjectActivator::onZoneEnter(Engine::Collider& other) {
    // With activateOnce off, each entry switches the objects on again, and hasActivated only
    // records that it happened.
    if (!ColliderHasTag(other, playerTag) || (activateOnce && hasActivated)) return;
    for (auto& ref : objectsToActivate)
        if (auto* o = ref.get()) o->SetActive(true);
    hasActivated = true;
}

}  // namespace Brevmoor::Gameplay
