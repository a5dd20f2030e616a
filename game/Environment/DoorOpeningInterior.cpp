#include "game/Environment/DoorOpeningInterior.h"

#include <fmt/format.h>

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

namespace Brevmoor::Environment {

void DoorOpeningInterior::Describe(Engine::ClassBuilder<DoorOpeningInterior>& c) {
    c.Field("_openClip", &DoorOpeningInterior::_openClip).Former("openClip");
    c.Field("_closeClip", &DoorOpeningInterior::_closeClip).Former("closeClip");
    c.Field("doorCollider", &DoorOpeningInterior::doorCollider);
    c.Field("interactionTrigger", &DoorOpeningInterior::interactionTrigger);
    c.Inherit<EnvironmentDoorKind>();
    c.State("_isOpened", &DoorOpeningInterior::_isOpened);
}

std::string DoorOpeningInterior::MissingClipWarning(const std::string& clip) const {
    return fmt::format("[DoorOpeningInterior] Clip '{}' not found on '{}'.", clip, object().name());
}

}  // namespace Brevmoor::Environment
