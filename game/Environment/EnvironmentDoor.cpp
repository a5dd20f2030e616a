#include "game/Environment/EnvironmentDoor.h"

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/Environment/DoorPrompt.h"
#include "game/Gameplay/PlayerTag.h"

namespace Brevmoor::Environment {

void EnvironmentDoor::Describe(Engine::ClassBuilder<EnvironmentDoor>& c) {
    c.Field("openPromptKey", &EnvironmentDoor::openPromptKey);
    c.Field("closePromptKey", &EnvironmentDoor::closePromptKey);
    c.State("_animation", &EnvironmentDoor::_animation);
    c.State("_isPlayerInZone", &EnvironmentDoor::_isPlayerInZone);
    c.Method("TryToggle", &EnvironmentDoor::TryToggle);
}

std::string EnvironmentDoor::Prompt() const {
    return DoorPrompt(_isOpened, openPromptKey, closePromptKey);
}

EnvironmentDoor::~EnvironmentDoor() {
    nearby_.Leave(this);
}

void EnvironmentDoor::onCreated() {
    _animation = object().GetComponent<Engine::Animation>();
    if (auto* zone = Zone().get()) zone->SetIsTrigger(true);
    ApplyDoorState(_isOpened, false);
}

void EnvironmentDoor::onDisabled() {
    LeaveZone();
}

void EnvironmentDoor::onZoneEnter(Engine::Collider& other) {
    if (!Gameplay::ColliderHasTag(other, "Player")) return;
    _isPlayerInZone = true;
    nearby_.Enter(this);
}

void EnvironmentDoor::onZoneExit(Engine::Collider& other) {
    if (Gameplay::ColliderHasTag(other, "Player")) LeaveZone();
}

void EnvironmentDoor::LeaveZone() {
    _isPlayerInZone = false;
    nearby_.Leave(this);
}

void EnvironmentDoor::TryToggle() {
    if (!_isPlayerInZone) return;
    _isOpened = !_isOpened;
    ApplyDoorState(_isOpened, true);
}

void EnvironmentDoor::SetOpenAtOnce(bool opened) {
    _isOpened = opened;
    ApplyDoorState(opened, false);
    if (auto* animation = _animation.get()) animation->ShowEnd(ClipName(opened));
}

void EnvironmentDoor::ApplyDoorState(bool opened, bool playAnimation) {
    if (auto* blocker = Blocker().get()) blocker->SetEnabled(!opened);
    Engine::Animation* animation = _animation.get();
    if (!animation || !playAnimation) return;
    const std::string clip = ClipName(opened);
    if (animation->HasClip(clip))
        animation->Play(clip);
    else
        Engine::Log::Warning(MissingClipWarning(clip));
}

}  // namespace Brevmoor::Environment
