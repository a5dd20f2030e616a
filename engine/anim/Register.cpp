#include "engine/Register.h"
#include "engine/anim/Animation.h"
#include "engine/core/Reflect.h"

namespace Engine {

void RegisterAnim() {
    Registry::Add<Animation>();
}

}  // namespace Engine
