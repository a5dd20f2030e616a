// The player's saved master volume holds from the first frame of a run, boot scene or not.
#include "engine/app/Runner.h"
#include "game/Gameplay/PlayerSettings.h"

namespace Infrastructure {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    Engine::Runner::AddStartupHook([](Engine::World&, const Engine::CommandLine&) {
        Brevmoor::Gameplay::PlayerSettings::ApplySavedVolume();
    });
    return true;
}();

}  // namespace

}  // namespace Infrastructure
