#include "game/Gameplay/ControlSet.h"

#include "engine/core/World.h"
#include "game/Player/FirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Gameplay {

using Brevmoor::Player::FirstPersonController;

void ControlSet::FindMissing(Engine::World& world) const {
    FindMissing(world, Engine::Include::ActiveOnly);
}

void ControlSet::FindMissing(Engine::World& world, Engine::Include include) const {
    if (!playerController) playerController = FindPlayerController(world, include);
    if (!moveJoystick) moveJoystick = world.FindFirst<Brevmoor::UI::VirtualJoystick>(include);
    if (!lookController) lookController = world.FindFirst<Brevmoor::UI::SwipeLookController>(include);
}

void ControlSet::SetEnabled(bool enabled) const {
    if (auto* c = playerController.get()) c->SetEnabled(enabled);
    if (auto* j = moveJoystick.get()) j->SetEnabled(enabled);
    if (auto* l = lookController.get()) l->SetEnabled(enabled);
}

Engine::Component* ControlSet::FindPlayerController(Engine::World& world, Engine::Include include) {
    Engine::Component* found = nullptr;
    world.VisitObjects(include, [&](Engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            if (c->destroyed()) continue;
            if (dynamic_cast<FirstPersonController*>(c.get())) {
                found = c.get();
                return false;
            }
        }
        return true;
    });
    return found;
}

void ControlSet::AdoptPitch(Engine::Component& playerController, float pitch) {
    if (auto* controller = dynamic_cast<FirstPersonController*>(&playerController))
        controller->SetRotationX(pitch);
}

}  // namespace Brevmoor::Gameplay
