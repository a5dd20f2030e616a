#include "game/Gameplay/ControlLock.h"

#include "engine/core/Reflect.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Gameplay {

void ControlLock::Describe(Engine::ClassBuilder<ControlLock>& c) {
    c.Field("playerController", &ControlLock::playerController);
    c.Field("moveJoystick", &ControlLock::moveJoystick);
    c.Field("lookController", &ControlLock::lookController);
}

}  // namespace Brevmoor::Gameplay
