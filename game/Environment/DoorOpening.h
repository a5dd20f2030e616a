#pragma once
// An outer door of the house, animated by its "Open" and "Close" clips; the scene sets whether it
// starts open. What it does in its zone is EnvironmentDoor's.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Ref.h"
#include "game/Environment/EnvironmentDoor.h"

namespace Brevmoor::Environment {

class DoorOpening : public EnvironmentDoorKind<DoorOpening> {
public:
    /// Whether the door is open; the scene sets the initial state.
    using EnvironmentDoor::_isOpened;
    /// The door leaf's blocking collider: enabled while closed.
    Engine::ComponentRef<Engine::Collider> _doorCollider;
    /// The interaction zone; made a trigger volume at creation.
    Engine::ComponentRef<Engine::Collider> _interactionTrigger;

    static void Describe(Engine::ClassBuilder<DoorOpening>& c);

private:
    const Engine::ComponentRef<Engine::Collider>& Blocker() const override { return _doorCollider; }
    const Engine::ComponentRef<Engine::Collider>& Zone() const override { return _interactionTrigger; }
    std::string ClipName(bool opened) const override { return opened ? "Open" : "Close"; }
    std::string MissingClipWarning(const std::string& clip) const override;
};

}  // namespace Brevmoor::Environment
