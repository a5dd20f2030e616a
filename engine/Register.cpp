#include "engine/Register.h"

namespace Engine {

void Register() {
    RegisterInput();
    RegisterUi();
    RegisterPhysics();
    RegisterAudio();
    RegisterRender();
    RegisterAnim();
}

}  // namespace Engine
