// The player's saved master volume holds from the first frame of a run, boot scene or not.
#include "game/Gameplay/PlayerSettings.h"
#include "game/Infrastructure/Startup.h"

namespace Infrastructure {

void ApplySavedVolume(Engine::World&, const Engine::LaunchOptions&) {
    Brevmoor::Gameplay::PlayerSettings::ApplySavedVolume();
}

}  // namespace Infrastructure
