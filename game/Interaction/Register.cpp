#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "game/Interaction/DetectionCollector.h"
#include "game/Interaction/Door.h"
#include "game/Interaction/PickupItem.h"
#include "game/Interaction/PlaceSpot.h"
#include "game/Interaction/PlayerInteractor.h"

namespace Brevmoor {

void RegisterInteraction() {
    Engine::Registry::Add<Interaction::DetectionCollector>();
    Engine::Registry::Add<Interaction::Door>();
    Engine::Registry::Add<::PickupItem>();
    Engine::Registry::Add<::PlaceSpot>();
    Engine::Registry::Add<Interaction::PlayerInteractor>();
}

}  // namespace Brevmoor
