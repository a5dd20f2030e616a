#include "game/Environment/DoorOpening.h"

#include <fmt/format.h>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

namespace Brevmoor::Environment {

void DoorOpening::Describe(Engine::ClassBuilder<DoorOpening>& c) {
    c.Field("_isOpened", &DoorOpening::_isOpened);
    c.Field("_doorCollider", &DoorOpening::_doorCollider);
    c.Field("_interactionTrigger", &DoorOpening::_interactionTrigger);
    c.Inherit<EnvironmentDoorKind>();
}

std::string DoorOpening::MissingClipWarning(const std::string& clip) const {
    return fmt::format("[DoorOpening] Animation clip '{}' not found on door '{}'", clip, object().name());
}

}  // namespace Brevmoor::Environment
