#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/Environment/Door_sound.h"
#include "game/Environment/RainStreaks.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Environment/WindowOpening.h"

namespace Brevmoor {

void RegisterEnvironment() {
    Engine::Registry::Add<Environment::DoorOpening>();
    Engine::Registry::Add<Environment::DoorOpeningInterior>();
    Engine::Registry::Add<::Door_sound>();
    Engine::Registry::Add<Environment::RainStreaks>();
    Engine::Registry::Add<::SimpleFPSController>();
    Engine::Registry::Add<::WindowOpening>();
}

}  // namespace Brevmoor
