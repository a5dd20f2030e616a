/*
 * Forwards static calls to the PhysicsScene of the current World. Reads go through CurrentScene,
 * which does not create a scene, and fall back to defaults when there is none. Ray casts add the
 * layer and trigger rules here and leave the geometry to PhysicsWorld.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"

namespace Engine {

namespace {
PhysicsScene* CurrentScene() {
    World* world = World::Current();
    return world ? PhysicsScene::Find(*world) : nullptr;
}
}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform& RaycastHit::transform() const {
    return collider->transform();
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers) {
    PhysicsScene* scene = CurrentScene();
    if (!scene) return std::nullopt;
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && scene->queriesHitTriggers());
    auto mask = static_cast<uint32_t>(layerMask);
    // Runs during the cast, not on its result, so a collider on an excluded layer does not hide
    // one behind it. Mask 5 (binary 101) accepts layers 0 and 2; the range check keeps the shift
    // defined.
    auto accept = [mask](const ShapeInfo& s) {
        int layer = static_cast<const Collider*>(s.user)->object().layer();
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
    };
    auto hit = scene->physics().Raycast(origin, direction, maxDistance, hitTriggers, accept);
    if (!hit) return std::nullopt;
    RaycastHit out;
    out.collider = static_cast<Collider*>(hit->user);
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    auto found = Raycast(origin, direction, maxDistance, layerMask, triggers);
    // On a miss the caller's hit keeps its old contents.
    if (found) hit = *found;
    return found.has_value();
}

bool Physics::queriesHitTriggers() {
    PhysicsScene* scene = CurrentScene();
    return scene ? scene->queriesHitTriggers() : true;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    // Get makes the scene if needed, so that the setting has a place to be stored.
    if (World* world = World::Current()) PhysicsScene::Get(*world).SetQueriesHitTriggers(hit);
}

Vec3 Physics::gravity() {
    PhysicsScene* scene = CurrentScene();
    return scene ? scene->physics().gravity() : PhysicsScene::DefaultGravity();
}

void Physics::SetGravity(const Vec3& g) {
    // Keeps the value for scenes made later, so gravity set before the first collider exists still
    // applies; other Worlds' existing scenes keep theirs.
    PhysicsScene::SetDefaultGravity(g);
    if (PhysicsScene* scene = CurrentScene()) scene->physics().SetGravity(g);
}

void Physics::SyncTransforms() {
    if (PhysicsScene* scene = CurrentScene()) scene->SyncIn();
}

}  // namespace Engine
