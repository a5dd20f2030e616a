#include "game/Environment/DoorOpening.h"

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/Environment/DoorPrompt.h"
#include "game/Environment/DoorZoneList.h"
#include "game/Gameplay/PlayerTag.h"

namespace Brevmoor::Environment {

namespace {
DoorZoneList<DoorOpening>& Occupied() {
    static DoorZoneList<DoorOpening> list;
    return list;
}
}  // namespace

void DoorOpening::Describe(Engine::ClassBuilder<DoorOpening>& c) {
    c.Field("_isOpened", &DoorOpening::_isOpened);
    c.Field("_doorCollider", &DoorOpening::_doorCollider);
    c.Field("_interactionTrigger", &DoorOpening::_interactionTrigger);
    c.Field("openPromptKey", &DoorOpening::openPromptKey);
    c.Field("closePromptKey", &DoorOpening::closePromptKey);
    c.State("_animation", &DoorOpening::_animation);
    c.State("_isPlayerInZone", &DoorOpening::_isPlayerInZone);
    c.StateFn("CurrentNearby", [](const DoorOpening& d) { return CurrentNearby() == &d; });
    c.Method("TryToggle", &DoorOpening::TryToggle);
}

std::string DoorOpening::Prompt() const {
    return DoorPrompt(_isOpened, openPromptKey, closePromptKey);
}

DoorOpening* DoorOpening::CurrentNearby() {
    return Occupied().Current();
}

DoorOpening::~DoorOpening() {
    Occupied().Leave(this);
}

void DoorOpening::onCreated() {
    _animation = object().GetComponent<Engine::Animation>();
    if (auto* zone = _interactionTrigger.get()) zone->SetIsTrigger(true);
    ApplyDoorState(_isOpened, false);
}

void DoorOpening::onDisabled() {
    LeaveZone();
}

void DoorOpening::onZoneEnter(Engine::Collider& other) {
    if (!Gameplay::ColliderHasTag(other, "Player")) return;
    _isPlayerInZone = true;
    Occupied().Enter(this);
}

void DoorOpening::onZoneExit(Engine::Collider& other) {
    if (Gameplay::ColliderHasTag(other, "Player")) LeaveZone();
}

void DoorOpening::LeaveZone() {
    _isPlayerInZone = false;
    Occupied().Leave(this);
}

void DoorOpening::TryToggle() {
    if (!_isPlayerInZone) return;
    _isOpened = !_isOpened;
    ApplyDoorState(_isOpened, true);
}

void DoorOpening::SetOpenAtOnce(bool opened) {
    _isOpened = opened;
    ApplyDoorState(opened, false);
    if (auto* animation = _animation.get()) animation->ShowEnd(opened ? "Open" : "Close");
}

void DoorOpening::ApplyDoorState(bool opened, bool playAnimation) {
    if (auto* blocker = _doorCollider.get()) blocker->SetEnabled(!opened);
    Engine::Animation* animation = _animation.get();
    if (!animation || !playAnimation) return;
    const std::string clip = opened ? "Open" : "Close";
    if (animation->HasClip(clip))
        animation->Play(clip);
    else
        Engine::Log::Warning("[DoorOpening] Animation clip '" + clip + "' not found on door '" +
                             object().name() + "'");
}

}  // namespace Brevmoor::Environment

BREVMOOR_COMPONENT(Brevmoor::Environment::DoorOpening);
