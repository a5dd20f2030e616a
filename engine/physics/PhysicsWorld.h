#pragma once
// PhysicsWorld: the Bullet world behind the physics components. It knows nothing of scene
// objects: it holds bodies and collider shapes, advances the simulation, keeps the set of
// overlapping trigger pairs and answers ray casts. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btCollisionShape;
class btCollisionObject;
class btCompoundShape;
class btRigidBody;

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

struct PhysicsBody;

/// One collider. A shape either belongs to a body (solids become parts of the body's compound,
/// triggers stay separate ghosts that count as the body's) or stands alone as a static object.
struct PhysicsShape {
    uint32_t id = 0;  // never reused, so a stale id simply finds nothing
    ShapeDesc desc;
    bool trigger = false;
    void* user = nullptr;
    PhysicsBody* body = nullptr;
    Pose world;

    btCollisionShape* btShape = nullptr;
    btCollisionObject* object = nullptr;  // static solid or ghost; null for a body's solid
    int childIndex = -1;                  // place in the body's compound
};

struct PhysicsBody {
    BodySettings settings;
    void* user = nullptr;
    std::vector<PhysicsShape*> solids;  // compound children, in child order
    btRigidBody* rb = nullptr;
    btCompoundShape* compound = nullptr;
    bool inWorld = false;
};

enum class TriggerPhase { Enter, Stay, Exit };

struct TriggerEvent {
    TriggerPhase phase;
    uint32_t a, b;  // shape ids; look them up again, a handler may have removed either
};

struct RayHit {
    PhysicsShape* shape = nullptr;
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

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    // --- Bodies ---
    PhysicsBody* AddBody(const BodySettings& settings, const Pose& pose, void* user);
    /// Its shapes stay, as static objects at their last world pose, until moved to another body.
    void RemoveBody(PhysicsBody* body);
    void SetBodySettings(PhysicsBody* body, const BodySettings& settings);
    Pose BodyPose(const PhysicsBody* body) const;
    /// Puts the body there at once; velocities are kept.
    void TeleportBody(PhysicsBody* body, const Pose& pose);
    /// Kinematic bodies sweep there during the next step (pushing dynamic ones); others teleport.
    void MoveBody(PhysicsBody* body, const Pose& pose);
    glm::vec3 Velocity(const PhysicsBody* body) const;
    void SetVelocity(PhysicsBody* body, const glm::vec3& v);
    glm::vec3 AngularVelocity(const PhysicsBody* body) const;
    void SetAngularVelocity(PhysicsBody* body, const glm::vec3& w);
    /// Ignored for kinematic bodies. Forces last for the next step only.
    void AddForce(PhysicsBody* body, const glm::vec3& force, ForceMode mode);

    // --- Shapes ---
    PhysicsShape* AddShape(const ShapeDesc& desc, bool trigger, const Pose& world, PhysicsBody* body,
                           void* user);
    /// Its pairs end without an exit event.
    void RemoveShape(PhysicsShape* shape);
    /// New dimensions or trigger flag. Pairs go on while the trigger flag stays as it was.
    void UpdateShape(PhysicsShape* shape, const ShapeDesc& desc, bool trigger);
    /// Moves the shape to another body (or none); its pairs are judged afresh at the next step.
    void SetShapeBody(PhysicsShape* shape, PhysicsBody* body);
    /// World pose. A body's solid keeps the offset from the body that this pose implies.
    void SetShapePose(PhysicsShape* shape, const Pose& world);
    PhysicsShape* FindShape(uint32_t id) const;

    // --- Step ---
    /// Advances the simulation by dt. Body poses are read back with BodyPose.
    void Simulate(float dt);
    /// Recomputes the overlapping trigger pairs from the current poses and fills events():
    /// enter for new pairs, stay for continuing ones, exit for ended ones.
    void UpdateTriggerPairs();
    const std::vector<TriggerEvent>& events() const { return events_; }
    size_t pairCount() const { return pairs_.size(); }

    // --- Queries ---
    /// Nearest hit along the ray within maxDistance, among shapes that `accept` lets through.
    /// A shape the ray starts inside is not hit.
    std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  bool hitTriggers, const std::function<bool(const PhysicsShape&)>& accept);

private:
    struct Pair {
        uint32_t a, b;
        uint64_t seen;
    };
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }

    void RebuildBody(PhysicsBody* body);
    void Detach(PhysicsShape* shape);
    void Attach(PhysicsShape* shape);
    void InsertShapeObject(PhysicsShape* shape);
    void EraseShapeObject(PhysicsShape* shape);
    void DropPairsOf(uint32_t id);
    void TouchPair(uint32_t a, uint32_t b);

    btCollisionConfiguration* config_ = nullptr;
    btCollisionDispatcher* dispatcher_ = nullptr;
    btBroadphaseInterface* broadphase_ = nullptr;
    btConstraintSolver* solver_ = nullptr;
    btDiscreteDynamicsWorld* world_ = nullptr;
    btGhostPairCallback* ghostCallback_ = nullptr;
    btCollisionShape* emptyShape_ = nullptr;

    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    uint32_t nextId_ = 1;
    std::unordered_map<uint32_t, PhysicsShape*> shapes_;
    std::vector<PhysicsShape*> ghosts_;  // trigger shapes in the order they were added
    std::vector<PhysicsBody*> bodies_;
    std::unordered_map<uint64_t, Pair> pairs_;
    uint64_t stepCount_ = 0;
    std::vector<TriggerEvent> events_;
};

}  // namespace Engine
