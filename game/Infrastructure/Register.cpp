#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "engine/core/Startup.h"
#include "engine/scene/ComponentCheck.h"
#include "game/Infrastructure/Bootstrapper.h"
#include "game/Infrastructure/Startup.h"

namespace Brevmoor {

void RegisterInfrastructure() {
    Engine::Registry::Add<Infrastructure::Bootstrapper>();
    Engine::ComponentCheck::Register<Infrastructure::Bootstrapper>(&Infrastructure::Bootstrapper::Check);
    Engine::AddStartupHook(Infrastructure::InstallChosenSdk);
    Engine::AddStartupHook(Infrastructure::ApplyLanguageOption);
    Engine::AddStartupHook(Infrastructure::ApplySavedVolume);
}

}  // namespace Brevmoor
