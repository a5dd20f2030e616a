#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/IndoorZone.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Audio/SoundTrigger.h"

namespace Brevmoor {

void RegisterAudio() {
    Engine::Registry::Add<Audio::AmbientSoundController>();
    Engine::Registry::Add<Audio::IndoorZone>();
    Engine::Registry::Add<Audio::LayeredSoundController>();
    Engine::Registry::Add<Audio::SoundTrigger>();
}

}  // namespace Brevmoor
