#pragma once
// Chooses the player's interaction target among the interactables inside a trigger volume in
// front of the player (as a rule a child of the camera, so it turns with the view). Candidates
// come and go with the volume's hooks; a Routine scores them at a fixed interval by distance and
// by angle from this object's forward direction, optionally tests line of sight, and announces a
// changed choice.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "engine/physics/Physics.h"

namespace Brevmoor::Interaction {

class IInteractable;

class DetectionCollector : public Engine::Component {
public:
    /// Seconds between two selection passes; read when the collector is enabled.
    float selectInterval = 0.1f;
    /// Degrees from the forward direction beyond which a candidate is never chosen.
    float maxAngle = 90.f;
    bool requireLineOfSight = false;
    int lineOfSightMask = Engine::Physics::kAllLayers;

    /// Raised with the new choice (possibly none) when it changes, and with none on disable.
    Engine::Event<IInteractable*> OnTargetChanged;

    /// The chosen target, or nullptr.
    IInteractable* Current() const;
    /// Interactables inside the volume, in the order they came in.
    std::vector<IInteractable*> Candidates() const;

    /// Starts the selection Routine; its first pass runs at once.
    void onEnabled() override;
    /// Stops selecting, announces none and forgets every candidate.
    void onDisabled() override;
    void onZoneEnter(Engine::Collider& other) override;
    /// Every physics step while the collider stays inside: refills after a re-enable.
    void onZoneStay(Engine::Collider& other) override;
    void onZoneExit(Engine::Collider& other) override;

    static void Describe(Engine::ClassBuilder<DetectionCollector>& c);

private:
    using Ref = Engine::ComponentRef<Engine::Component>;

    Engine::Routine SelectionLoop();
    void SelectBest();
    void SetCurrent(IInteractable* next);
    bool HasLineOfSight(const Engine::Vec3& targetPosition) const;
    /// Drops destroyed candidates and those whose object is inactive.
    void CheckForNewObjectsInTrigger();
    bool Contains(const Ref& candidate) const;
    void Remove(const Ref& candidate);
    /// Removes the candidate, and clears the choice when it was the chosen one.
    void Drop(const Ref& candidate);
    bool IsCurrent(const Ref& candidate) const { return candidate.handle() == current.handle(); }

    std::vector<Ref> candidates;
    Engine::RoutineHandle selectionRoutine;
    Ref current;
};

}  // namespace Brevmoor::Interaction
