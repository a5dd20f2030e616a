#pragma once
// Physics: queries and settings of the current World's physics.
#include <limits>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace Engine {

class Collider;
class Rigidbody;

/// Whether a query sees trigger volumes. UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Collide, Ignore };
using TriggerMode = QueryTriggerInteraction;

struct RaycastHit {
    Collider* collider = nullptr;  // valid until something is destroyed; do not keep it
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;

    Rigidbody* rigidbody() const;
    Transform& transform() const;
};

class Physics {
public:
    static constexpr int kAllLayers = ~0;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// The nearest collider along the ray within maxDistance whose object's layer is in
    /// layerMask. Colliders the ray starts inside are not hit. Sees moves of static colliders made
    /// since the last fixed step only after SyncTransforms.
    static std::optional<RaycastHit> Raycast(
        const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// The current World's setting (each World has its own); default true: queries hit trigger
    /// volumes unless they say otherwise.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    /// Pushes every transform to the physics world now (normally done at each fixed step).
    static void SyncTransforms();
};

}  // namespace Engine
