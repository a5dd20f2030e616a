#pragma once
// PhysicsScene: one World's physics, in the World's slot for it. Made when the first collider or
// body of that World enters the simulation (or a physics setting of the World is set), destroyed
// with the World. Each fixed step (the World's PhysicsStep stage): transforms in, pending moves,
// one simulation step, dynamic and moved bodies out to their transforms, trigger pairs
// recomputed, then enter / stay / exit dispatched on the main thread.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/MemberList.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/backend/PhysicsWorld.h"

namespace Engine {

class World;

class PhysicsScene {
public:
    /// The World's physics, made on first use.
    static PhysicsScene& Get(World& world);
    /// The World's physics, or nullptr when nothing of it is simulated.
    static PhysicsScene* Find(const World& world);

    /// Gravity of physics made from now on (the World's own is set through Physics::SetGravity).
    static glm::vec3 DefaultGravity();
    static void SetDefaultGravity(const glm::vec3& g);

    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    PhysicsWorld& physics() { return physics_; }
    World& world() const { return *world_; }

    /// Whether this World's queries see trigger volumes when they leave it to the World.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);

    /// One fixed step with trigger dispatch.
    void Step(float dt);
    /// Transforms of every collider and body into the physics world (pending moves stay pending).
    void SyncIn();

private:
    BodyId OwnerOf(const Collider& c, const Rigidbody* skip) const;
    void ApplyMoves();
    void WriteBack();
    void Dispatch();

    World* world_;
    int hook_ = 0;
    PhysicsWorld physics_;
    MemberList<Collider, &Collider::scenePlace_> colliders_;
    MemberList<Rigidbody, &Rigidbody::scenePlace_> bodies_;
    std::vector<TriggerEvent> dispatching_;
    std::vector<ShapeId> bodyShapes_;
    bool queriesHitTriggers_ = true;
};

}  // namespace Engine
