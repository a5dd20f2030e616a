#pragma once
// What a physics component tells the physics world (engine/physics/backend/PhysicsWorld.h) about
// itself: a collider's shape and pose, a body's settings, how a force applies. No Bullet here.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

enum class ShapeKind { Box, Sphere, Capsule };

/// Dimensions in world units, scale already applied. A capsule stands along its local y axis.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.f};  // box: full extents
    float radius = 0.5f;  // sphere, capsule
    float height = 2.f;   // capsule: total height, caps included
    bool operator==(const ShapeDesc&) const = default;
};

struct Pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    bool operator==(const Pose&) const = default;
};

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

struct BodySettings {
    float mass = 1.f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    float drag = 0.f;  // per second, the way designers think of it: v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;
    bool operator==(const BodySettings&) const = default;
};

}  // namespace Engine
