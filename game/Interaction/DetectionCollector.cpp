#include "game/Interaction/DetectionCollector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/Interaction/IInteractable.h"

namespace Brevmoor::Interaction {

namespace {

constexpr float kRadToDeg = 57.29578f;

/// The angle in degrees between two directions, 0 when either is (nearly) zero.
float AngleBetween(const Engine::Vec3& from, const Engine::Vec3& to) {
    // The root of the two squared lengths multiplied is the product of the lengths. For (0,0,1)
    // and (3,0,3) the dot product is 3 and the root about 4.243, giving a cosine of 0.707 and an
    // angle of 45 degrees.
    float root = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (root < 1e-15f) return 0.f;
    // Rounding can push the quotient slightly past 1, where acos yields NaN. A NaN score wins no
    // comparison, so a target straight ahead could never be chosen.
    float cosine = std::clamp(glm::dot(from, to) / root, -1.f, 1.f);
    return std::acos(cosine) * kRadToDeg;
}

bool IsLiveAndActive(Engine::Component* c) {
    return c && !c->destroyed() && c->object().activeInHierarchy();
}

/// Where a candidate is aimed at: the centre of its own collider, else its object's position.
Engine::Vec3 TargetPoint(Engine::Component& candidate) {
    if (auto* collider = candidate.object().GetComponent<Engine::Collider>())
        return collider->bounds().center;
    return candidate.transform().position();
}

}  // namespace

void DetectionCollector::Describe(Engine::ClassBuilder<DetectionCollector>& c) {
    c.Field("selectInterval", &DetectionCollector::selectInterval);
    c.Field("maxAngle", &DetectionCollector::maxAngle);
    c.Field("requireLineOfSight", &DetectionCollector::requireLineOfSight);
    c.Field("lineOfSightMask", &DetectionCollector::lineOfSightMask);
    c.State("candidates", &DetectionCollector::candidates);
    c.StateFn("selectionRoutine", [](const DetectionCollector& d) { return d.selectionRoutine.running(); });
    c.State("current", &DetectionCollector::current);
}

IInteractable* DetectionCollector::Current() const {
    return IInteractable::Resolve(current);
}

// Destroyed entries are skipped, so the result can be shorter than the stored list until the next
// pass purges it.
std::vector<IInteractable*> DetectionCollector::Candidates() const {
    std::vector<IInteractable*> out;
    for (const Ref& c : candidates)
        if (auto* i = IInteractable::Resolve(c)) out.push_back(i);
    return out;
}

void DetectionCollector::onEnabled() {
    selectionRoutine = StartRoutine(SelectionLoop());
}

void DetectionCollector::onDisabled() {
    if (selectionRoutine.handle().generation != 0) StopRoutine(selectionRoutine);
    selectionRoutine = {};
    // Raises the event even when nothing was chosen. The list is cleared afterwards, so a handler
    // that calls Candidates() here still sees the old entries.
    SetCurrent(nullptr);
    candidates.clear();
}

void DetectionCollector::onZoneEnter(Engine::Collider& other) {
    Ref c = IInteractable::RefOf(IInteractable::FindInParents(other));
    // Several colliders under one interactable resolve to the same handle; the check keeps it to a
    // single entry.
    if (c && !Contains(c)) candidates.push_back(c);
}

void DetectionCollector::onZoneStay(Engine::Collider& other) {
    Ref c = IInteractable::RefOf(IInteractable::FindInParents(other));
    if (!c) return;
    // Tests the object that carries the collider, which may be a child of the interactable's
    // object.
    bool active = static_cast<Engine::Component&>(other).object().activeInHierarchy();
    if (active && !Contains(c))
        candidates.push_back(c);
    else if (!active && Contains(c))
        Drop(c);
}

void DetectionCollector::onZoneExit(Engine::Collider& other) {
    Ref c = IInteractable::RefOf(IInteractable::FindInParents(other));
    // Any one collider leaving drops the interactable. If another of its colliders is still
    // inside, the next onZoneStay for that one adds it back.
    if (c) Drop(c);
}

Engine::Routine DetectionCollector::SelectionLoop() {
    // The interval is fixed here for the life of the loop; a later change to selectInterval counts
    // from the next enable.
    const Engine::WaitSeconds wait{selectInterval};
    while (true) {
        SelectBest();
        co_await wait;
    }
}

void DetectionCollector::SelectBest() {
    CheckForNewObjectsInTrigger();
    Ref best;
    // Starting at minus infinity lets any finite score win, and the strict comparison below leaves
    // a tie with the candidate that entered first.
    float bestScore = -std::numeric_limits<float>::infinity();
    const Engine::Vec3 origin = transform().position();
    const Engine::Vec3 forward = transform().forward();
    const std::vector<Ref> pass = candidates;  // entries may be removed during the pass
    for (const Ref& candidate : pass) {
        Engine::Component* component = candidate.get();
        if (!component) {
            Remove(candidate);
            continue;
        }
        if (!IsLiveAndActive(component)) {
            Drop(candidate);
            continue;
        }
        const Engine::Vec3 target = TargetPoint(*component);
        const Engine::Vec3 toTarget = target - origin;
        // The angle serves both as cutoff and as penalty. A target 2 units away at 10 degrees
        // scores -0.4 - 10 = -10.4, while one 5 units away dead ahead scores -2.5 and wins.
        const float angle = AngleBetween(forward, toTarget);
        if (angle > maxAngle) continue;
        // One degree weighs as much as ten square units of squared distance.
        const float score = -0.1f * glm::dot(toTarget, toTarget) - angle;
        // The ray is cast last, and only for a candidate that would take the lead.
        if (score > bestScore && (!requireLineOfSight || HasLineOfSight(target))) {
            best = candidate;
            bestScore = score;
        }
    }
    // Unchanged choices raise no event. When no candidate qualifies, `best` is still empty and a
    // previous choice is cleared.
    if (best.handle() != current.handle()) SetCurrent(IInteractable::Resolve(best));
}

void DetectionCollector::SetCurrent(IInteractable* next) {
    // Stored before the event so that handlers calling Current() get the new choice.
    current = IInteractable::RefOf(next);
    OnTargetChanged.Invoke(next);
}

bool DetectionCollector::HasLineOfSight(const Engine::Vec3& targetPosition) const {
    const Engine::Vec3 origin = transform().position();
    const Engine::Vec3 toTarget = targetPosition - origin;
    const float distance = glm::length(toTarget);
    // A target exactly at the origin has no direction, and dividing by its zero distance would
    // give NaN.
    const Engine::Vec3 direction =
        glm::dot(toTarget, toTarget) > 0.f ? toTarget / distance : Engine::Math::kForward;
    auto hit = Engine::Physics::Raycast(origin, direction, distance, lineOfSightMask,
                                        Engine::QueryTriggerInteraction::Ignore);
    // Another interactable in the way does not hide the candidate.
    return !hit || IInteractable::FindInParents(*hit->collider) != nullptr;
}

void DetectionCollector::CheckForNewObjectsInTrigger() {
    // Drop erases from `candidates`, so the loop has to walk a copy.
    const std::vector<Ref> copy = candidates;
    for (const Ref& candidate : copy)
        if (!IsLiveAndActive(candidate.get())) Drop(candidate);
}

bool DetectionCollector::Contains(const Ref& candidate) const {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Ref& c) { return c.handle() == candidate.handle(); });
}

void DetectionCollector::Remove(const Ref& candidate) {
    std::erase_if(candidates, [&](const Ref& c) { return c.handle() == candidate.handle(); });
}

void DetectionCollector::Drop(const Ref& candidate) {
    // Removed first, so handlers of the cleared choice no longer find it listed. The reference is
    // read again after the erase, so callers must pass a Ref that is not itself an element of
    // `candidates`.
    Remove(candidate);
    if (IsCurrent(candidate)) SetCurrent(nullptr);
}

}  // namespace Brevmoor::Interaction
