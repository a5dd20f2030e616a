#pragma once
// What the outer and the interior doors of the house share. While the player stands in a door's
// interaction zone it is a nearby door of its kind (each kind keeps its own list, and the action
// button asks the interior kind first); toggling plays the open or close clip and switches the
// collider that blocks the doorway at once. Each kind (EnvironmentDoorKind) names its colliders
// and clips itself.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Environment/DoorZoneList.h"

namespace Engine {
class Animation;
class Collider;
}  // namespace Engine

namespace Brevmoor::Environment {

class EnvironmentDoor : public Engine::Component {
public:
    /// The doors of one kind whose zone holds the player.
    using ZoneList = DoorZoneList<EnvironmentDoor>;

    /// The prompt's text keys: what a use does while the door is closed, and while it is open.
    std::string openPromptKey = "prompts.open";
    std::string closePromptKey = "prompts.close";

    /// Toggles the door while the player is in its zone; otherwise nothing.
    void TryToggle();
    bool IsOpened() const { return _isOpened; }
    /// Open or closed at once, without the swing or its sounds (a saved story put back).
    void SetOpenAtOnce(bool opened);
    /// What a use will do now: open or close, in the player's language.
    std::string Prompt() const;
    bool IsPlayerInZone() const { return _isPlayerInZone; }

    ~EnvironmentDoor() override;
    /// Takes the animation player, arms the zone, matches the collider to the initial state.
    void onCreated() override;
    /// The engine sends no exit when the door goes away: it stops being a nearby door.
    void onDisabled() override;
    void onZoneEnter(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<EnvironmentDoor>& c);

protected:
    /// `nearby` is the kind's list of the doors whose zone holds the player.
    explicit EnvironmentDoor(ZoneList& nearby) : nearby_(nearby) {}

    /// The door leaf's blocking collider: enabled while closed.
    virtual const Engine::ComponentRef<Engine::Collider>& Blocker() const = 0;
    /// The interaction zone; made a trigger volume at creation.
    virtual const Engine::ComponentRef<Engine::Collider>& Zone() const = 0;
    virtual std::string ClipName(bool opened) const = 0;
    /// The warning for a clip the animation player does not have.
    virtual std::string MissingClipWarning(const std::string& clip) const = 0;

    bool _isOpened = false;

private:
    void ApplyDoorState(bool opened, bool playAnimation);
    void LeaveZone();

    ZoneList& nearby_;
    Engine::ComponentRef<Engine::Animation> _animation;
    bool _isPlayerInZone = false;
};

/// One kind of door, with its own list of the doors that hold the player.
template <class Kind>
class EnvironmentDoorKind : public EnvironmentDoor {
public:
    /// The door of this kind whose zone holds the player (the last one entered), or nullptr.
    static Kind* CurrentNearby() { return static_cast<Kind*>(Nearby().Current()); }

    /// EnvironmentDoor's description, and whether this door is the nearby one.
    static void Describe(Engine::ClassBuilder<EnvironmentDoorKind>& c);

protected:
    EnvironmentDoorKind() : EnvironmentDoor(Nearby()) {}

private:
    static ZoneList& Nearby() {
        static ZoneList list;
        return list;
    }
};

// Instantiated by the kinds' .cpp files, where the registry (engine/core/Reflect.h) is complete.
template <class Kind>
void EnvironmentDoorKind<Kind>::Describe(Engine::ClassBuilder<EnvironmentDoorKind>& c) {
    c.template Inherit<EnvironmentDoor>();
    c.StateFn("CurrentNearby", [](const EnvironmentDoorKind& d) { return CurrentNearby() == &d; });
}

}  // namespace Brevmoor::Environment
