#pragma once
// Trigger hooks receive the other side's collider; the audio volumes react to the player's only.
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace Brevmoor::Audio {

inline bool IsPlayer(Engine::Collider& other) {
    return static_cast<Engine::Component&>(other).object().CompareTag("Player");
}

}  // namespace Brevmoor::Audio
