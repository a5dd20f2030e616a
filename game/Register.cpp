#include "game/Register.h"

namespace Brevmoor {

void Register() {
    RegisterInfrastructure();
    RegisterMeta();
    RegisterUI();
    RegisterPlayer();
    RegisterInteraction();
    RegisterGameplay();
    RegisterLocalization();
    RegisterAudio();
    RegisterDebug();
    RegisterEnvironment();
}

}  // namespace Brevmoor
