#pragma once
// An outer door of the house, animated by its "Open" and "Close" clips. While the player stands
// in its interaction zone it is the nearby door the action button toggles; toggling plays the
// clip and switches the collider that blocks the doorway at once.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Animation;
class Collider;
}  // namespace Engine

namespace Brevmoor::Environment {

class DoorOpening : public Engine::Component {
public:
    /// Whether the door is open; the scene sets the initial state.
    bool _isOpened = false;
    /// The door leaf's blocking collider: enabled while closed.
    Engine::ComponentRef<Engine::Collider> _doorCollider;
    /// The interaction zone; made a trigger volume at creation.
    Engine::ComponentRef<Engine::Collider> _interactionTrigger;
    /// The prompt's text keys: what a use does while the door is closed, and while it is open.
    std::string openPromptKey = "prompts.open";
    std::string closePromptKey = "prompts.close";

    /// The door whose zone holds the player (the last one entered), or nullptr.
    static DoorOpening* CurrentNearby();
    /// Toggles the door while the player is in its zone; otherwise nothing.
    void TryToggle();
    bool IsOpened() const { return _isOpened; }
    /// Open or closed at once, without the swing or its sounds (a saved story put back).
    void SetOpenAtOnce(bool opened);
    /// What a use will do now: open or close, in the player's language.
    std::string Prompt() const;
    bool IsPlayerInZone() const { return _isPlayerInZone; }

    ~DoorOpening() override;
    /// Takes the animation player, arms the zone, matches the collider to the initial state.
    void onCreated() override;
    /// The engine sends no exit when the door goes away: it stops being the nearby door.
    void onDisabled() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<DoorOpening>& c);

private:
    void ApplyDoorState(bool opened, bool playAnimation);
    void LeaveZone();

    Engine::ComponentRef<Engine::Animation> _animation;
    bool _isPlayerInZone = false;
};

}  // namespace Brevmoor::Environment
