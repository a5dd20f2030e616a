#include "engine/Register.h"
#include "engine/core/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

void RegisterPhysics() {
    Registry::Add<Rigidbody>();
    Registry::Add<BoxCollider>();
    Registry::Add<SphereCollider>();
    Registry::Add<CapsuleCollider>();
}

}  // namespace Engine
