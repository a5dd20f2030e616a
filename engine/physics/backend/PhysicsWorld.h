#pragma once
// PhysicsWorld: the simulation behind the physics components. It knows nothing of scene objects:
// it holds bodies and collider shapes (named by BodyId / ShapeId, owned inside), advances the
// simulation, keeps the overlapping trigger pairs and answers ray casts. Bullet stays inside
// PhysicsWorld.cpp. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsIds.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/TriggerPairs.h"

namespace Engine {

/// One collider as the world last had it set. A shape either belongs to a body (solids become
/// parts of the body, triggers stay separate volumes that count as the body's) or stands alone
/// as a static object.
struct ShapeInfo {
    ShapeDesc desc;
    bool trigger = false;
    Pose world;
    BodyId body;  // none: static
    void* user = nullptr;
};

struct BodyInfo {
    BodySettings settings;
    void* user = nullptr;
};

struct RayHit {
    ShapeId shape;
    void* user = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
};

class PhysicsWorld {
public:
    static constexpr float kFixedStep = 0.02f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);

    // --- Bodies (a stale id is ignored, and reads as at rest at the origin) ---
    BodyId AddBody(const BodySettings& settings, const Pose& pose, void* user);
    /// Its shapes stay, as static objects at their last world pose, until moved to another body.
    void RemoveBody(BodyId body);
    const BodyInfo* FindBody(BodyId body) const;
    /// A dynamic body at rest falls asleep: it is not simulated until something wakes it (a force,
    /// a new velocity, a move, a moving body or a trigger meeting it, or a change to what it rests
    /// on). Kinematic bodies never sleep.
    bool IsAwake(BodyId body) const;
    void WakeBody(BodyId body);
    /// The body's solids and volumes, into `out`.
    void BodyShapes(BodyId body, std::vector<ShapeId>& out) const;
    /// SetShapePose for each of the body's shapes, at the pose `poseOf` gives for its user, the
    /// body being at `bodyPose` (as its transform has it).
    void FollowBody(BodyId body, const Pose& bodyPose, Pose (*poseOf)(void* user));
    void SetBodySettings(BodyId body, const BodySettings& settings);
    Pose BodyPose(BodyId body) const;
    /// Puts the body there at once; velocities are kept.
    void TeleportBody(BodyId body, const Pose& pose);
    /// A kinematic body sweeps there during the next step, pushing dynamic ones and stopped by
    /// nothing. A dynamic body turns there and slides there at once, along any solid in its way,
    /// stopping with its surface on it (it pushes no other body; a velocity does). Velocities are
    /// kept.
    void MoveBody(BodyId body, const Pose& pose);
    glm::vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, const glm::vec3& v);
    glm::vec3 AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, const glm::vec3& w);
    /// Ignored for kinematic bodies. Forces last for the next step only.
    void AddForce(BodyId body, const glm::vec3& force, ForceMode mode);

    // --- Shapes (a stale id is ignored) ---
    ShapeId AddShape(const ShapeDesc& desc, bool trigger, const Pose& world, BodyId body, void* user);
    /// Its pairs end without an exit event.
    void RemoveShape(ShapeId shape);
    /// New dimensions or trigger flag. Pairs go on while the trigger flag stays as it was.
    void UpdateShape(ShapeId shape, const ShapeDesc& desc, bool trigger);
    /// Moves the shape to another body (or none); its pairs are judged afresh at the next step.
    void SetShapeBody(ShapeId shape, BodyId body);
    /// World pose. A body's solid keeps the offset from the body that this pose implies.
    void SetShapePose(ShapeId shape, const Pose& world);
    const ShapeInfo* FindShape(ShapeId shape) const;

    // --- Step ---
    /// Advances the simulation by dt. Body poses are read back with BodyPose.
    void Simulate(float dt);
    /// Recomputes the overlapping trigger pairs from the current poses with a real contact test
    /// and fills events(). A pair: one side a trigger, at least one side a body's, not two parts of
    /// one body.
    void UpdateTriggerPairs();
    const std::vector<TriggerEvent>& events() const;
    size_t pairCount() const;

    // --- Queries ---
    /// Nearest hit along the ray within maxDistance, among shapes that `accept` lets through.
    /// A shape the ray starts inside is not hit.
    std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  bool hitTriggers,
                                  const std::function<bool(const ShapeInfo&)>& accept) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
