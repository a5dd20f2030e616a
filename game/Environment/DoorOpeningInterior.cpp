#include "game/Environment/DoorOpeningInterior.h"

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/Environment/DoorPrompt.h"
#include "game/Environment/DoorZoneList.h"
#include "game/Gameplay/PlayerTag.h"

namespace Brevmoor::Environment {

namespace {
DoorZoneList<DoorOpeningInterior>& Occupied() {
    static DoorZoneList<DoorOpeningInterior> list;
    return list;
}
}  // namespace

void DoorOpeningInterior::Describe(Engine::ClassBuilder<DoorOpeningInterior>& c) {
    c.Field("_openClip", &DoorOpeningInterior::_openClip).Former("openClip");
    c.Field("_closeClip", &DoorOpeningInterior::_closeClip).Former("closeClip");
    c.Field("doorCollider", &DoorOpeningInterior::doorCollider);
    c.Field("interactionTrigger", &DoorOpeningInterior::interactionTrigger);
    c.Field("openPromptKey", &DoorOpeningInterior::openPromptKey);
    c.Field("closePromptKey", &DoorOpeningInterior::closePromptKey);
    c.State("_animation", &DoorOpeningInterior::_animation);
    c.State("_isPlayerInZone", &DoorOpeningInterior::_isPlayerInZone);
    c.State("_isOpened", &DoorOpeningInterior::_isOpened);
    c.StateFn("CurrentNearby", [](const DoorOpeningInterior& d) { return CurrentNearby() == &d; });
    c.Method("TryToggle", &DoorOpeningInterior::TryToggle);
}

std::string DoorOpeningInterior::Prompt() const {
    return DoorPrompt(_isOpened, openPromptKey, closePromptKey);
}

DoorOpeningInterior* DoorOpeningInterior::CurrentNearby() {
    return Occupied().Current();
}

DoorOpeningInterior::~DoorOpeningInterior() {
    Occupied().Leave(this);
}

void DoorOpeningInterior::onCreated() {
    _animation = object().GetComponent<Engine::Animation>();
    if (auto* zone = interactionTrigger.get()) zone->SetIsTrigger(true);
    ApplyDoorState(_isOpened, false);
}

void DoorOpeningInterior::onDisabled() {
    LeaveZone();
}

void DoorOpeningInterior::onZoneEnter(Engine::Collider& other) {
    if (!Gameplay::ColliderHasTag(other, "Player")) return;
    _isPlayerInZone = true;
    Occupied().Enter(this);
}

void DoorOpeningInterior::onZoneExit(Engine::Collider& other) {
    if (Gameplay::ColliderHasTag(other, "Player")) LeaveZone();
}

void DoorOpeningInterior::LeaveZone() {
    _isPlayerInZone = false;
    Occupied().Leave(this);
}

void DoorOpeningInterior::TryToggle() {
    if (_isPlayerInZone) ToggleDoor();
}

void DoorOpeningInterior::ToggleDoor() {
    _isOpened = !_isOpened;
    ApplyDoorState(_isOpened, true);
}

void DoorOpeningInterior::SetOpenAtOnce(bool opened) {
    _isOpened = opened;
    ApplyDoorState(opened, false);
    if (auto* animation = _animation.get()) animation->ShowEnd(opened ? _openClip : _closeClip);
}

void DoorOpeningInterior::ApplyDoorState(bool opened, bool playAnimation) {
    if (auto* blocker = doorCollider.get()) blocker->SetEnabled(!opened);
    Engine::Animation* animation = _animation.get();
    if (!animation || !playAnimation) return;
    const std::string& clip = opened ? _openClip : _closeClip;
    if (animation->HasClip(clip))
        animation->Play(clip);
    else
        Engine::Log::Warning("[DoorOpeningInterior] Clip '" + clip + "' not found on '" + object().name() +
                             "'.");
}

}  // namespace Brevmoor::Environment

BREVMOOR_COMPONENT(Brevmoor::Environment::DoorOpeningInterior);
