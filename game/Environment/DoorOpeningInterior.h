#pragma once
// A door inside the house: as the outer door, with configurable clip names, and always closed at
// start. The action button prefers it over an outer door when the player stands at both.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Animation;
class Collider;
}  // namespace Engine

namespace Brevmoor::Environment {

class DoorOpeningInterior : public Engine::Component {
public:
    std::string _openClip = "OpenInteriorDoor";
    std::string _closeClip = "CloseInteriorDoor";
    /// The door leaf's blocking collider: disabled on opening, enabled on closing.
    Engine::ComponentRef<Engine::Collider> doorCollider;
    /// The interaction zone; made a trigger volume at creation.
    Engine::ComponentRef<Engine::Collider> interactionTrigger;
    /// The prompt's text keys: what a use does while the door is closed, and while it is open.
    std::string openPromptKey = "prompts.open";
    std::string closePromptKey = "prompts.close";

    /// The interior door whose zone holds the player (the last one entered), or nullptr.
    static DoorOpeningInterior* CurrentNearby();
    /// Toggles the door while the player is in its zone; otherwise nothing.
    void TryToggle();
    bool IsOpened() const { return _isOpened; }
    /// Open or closed at once, without the swing or its sounds (a saved story put back).
    void SetOpenAtOnce(bool opened);
    /// What a use will do now: open or close, in the player's language.
    std::string Prompt() const;
    bool IsPlayerInZone() const { return _isPlayerInZone; }

    ~DoorOpeningInterior() override;
    /// Takes the animation player, arms the zone, enables the blocking collider (closed).
    void onCreated() override;
    /// The engine sends no exit when the door goes away: it stops being the nearby door.
    void onDisabled() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<DoorOpeningInterior>& c);

private:
    /// Toggles without the zone test.
    void ToggleDoor();
    void ApplyDoorState(bool opened, bool playAnimation);
    void LeaveZone();

    Engine::ComponentRef<Engine::Animation> _animation;
    bool _isPlayerInZone = false;
    bool _isOpened = false;
};

}  // namespace Brevmoor::Environment
