#include "game/Audio/IndoorZone.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/PlayerCollider.h"

namespace Brevmoor::Audio {

void IndoorZone::Describe(Engine::ClassBuilder<IndoorZone>& c) {
    c.Field("isIndoor", &IndoorZone::isIndoor);
    c.StateFn("playersInside", [](const IndoorZone& z) { return static_cast<int>(z.playersInside.size()); });
}

void IndoorZone::onZoneEnter(Engine::Collider& other) {
    if (!IsPlayer(other)) return;
    const Engine::Handle h = static_cast<Engine::Component&>(other).handle();
    if (std::find(playersInside.begin(), playersInside.end(), h) == playersInside.end())
        playersInside.push_back(h);
    if (auto* ambient = AmbientSoundController::Instance()) ambient->SetStateFromZone(isIndoor, *this);
}

void IndoorZone::onZoneExit(Engine::Collider& other) {
    if (!IsPlayer(other)) return;
    std::erase(playersInside, static_cast<Engine::Component&>(other).handle());
    if (auto* ambient = AmbientSoundController::Instance()) ambient->SetStateFromZone(!isIndoor, *this);
}

void IndoorZone::onDisabled() {
    playersInside.clear();
}

}  // namespace Brevmoor::Audio
