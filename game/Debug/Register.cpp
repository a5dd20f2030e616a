#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Debug/DebugCanvas.h"

namespace Brevmoor {

void RegisterDebug() {
    Engine::Registry::Add<::DebugCanvas>();
}

}  // namespace Brevmoor
