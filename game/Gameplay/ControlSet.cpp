/*
 * Lets a sequence handle the player's controls as one unit. The struct holds references to the
 * sequence's own fields: FindMissing fills the empty ones, and SetEnabled then acts on whatever
 * they hold. The two static helpers cover both controller classes, which are told apart by dynamic
 * casts.
 */
#include "game/Gameplay/ControlSet.h"

#include "engine/core/World.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Player/MobileFirstPersonController.h"
#include "game/UI/SwipeLookController.h"
#include "game/UI/VirtualJoystick.h"

namespace Brevmoor::Gameplay {

using Brevmoor::Player::MobileFirstPersonController;

void ControlSet::FindMissing(Engine::World& world) const {
    // The method is const yet writes the caller's field, since const does not reach through a
    // reference member. A field that is already set is kept; one left empty by a failed search is
    // tried again on the next call.
    if (!playerController) playerController = FindPlayerController(world, Engine::Include::ActiveOnly);
    if (!moveJoystick)
        moveJoystick = world.FindFirst<Brevmoor::UI::VirtualJoystick>(Engine::Include::ActiveOnly);
    if (!lookController)
        lookController = world.FindFirst<Brevmoor::UI::SwipeLookController>(Engine::Include::ActiveOnly);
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
            // The casts also accept classes derived from the two controllers.
            if (dynamic_cast<SimpleFPSController*>(c.get()) ||
                dynamic_cast<MobileFirstPersonController*>(c.get())) {
                found = c.get();
                return false;
            }
        }
        return true;
    });
    return found;
}

// Changes only the stored pitch; the camera itself is not touched here.
void ControlSet::AdoptPitch(Engine::Component& playerController, float pitch) {
    if (auto* simple = dynamic_cast<SimpleFPSController*>(&playerController))
        simple->SetRotationX(pitch);
    else if (auto* mobile = dynamic_cast<MobileFirstPersonController*>(&playerController))
        mobile->SetRotationX(pitch);
}

}  // namespace Brevmoor::Gameplay
