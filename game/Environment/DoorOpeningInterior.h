#pragma once
// A door inside the house: as the outer door, with configurable clip names, and always closed at
// start. The action button prefers it over an outer door when the player stands at both. What it
// does in its zone is EnvironmentDoor's.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Environment/EnvironmentDoor.h"

namespace Brevmoor::Environment {

class DoorOpeningInterior : public EnvironmentDoorKind<DoorOpeningInterior> {
public:
    std::string _openClip = "OpenInteriorDoor";
    std::string _closeClip = "CloseInteriorDoor";
    /// The door leaf's blocking collider: disabled on opening, enabled on closing.
    Engine::ComponentRef<Engine::Collider> doorCollider;
    /// The interaction zone; made a trigger volume at creation.
    Engine::ComponentRef<Engine::Collider> interactionTrigger;

    static void Describe(Engine::ClassBuilder<DoorOpeningInterior>& c);

private:
    const Engine::ComponentRef<Engine::Collider>& Blocker() const override { return doorCollider; }
    const Engine::ComponentRef<Engine::Collider>& Zone() const override { return interactionTrigger; }
    std::string ClipName(bool opened) const override { return opened ? _openClip : _closeClip; }
    std::string MissingClipWarning(const std::string& clip) const override;
};

}  // namespace Brevmoor::Environment
