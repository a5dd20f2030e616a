#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Player/ControlSchemeSelector.h"
#include "game/Player/MobileFirstPersonController.h"

namespace Brevmoor {

void RegisterPlayer() {
    Engine::Registry::Add<Player::ControlSchemeSelector>();
    Engine::Registry::Add<Player::MobileFirstPersonController>();
}

}  // namespace Brevmoor
