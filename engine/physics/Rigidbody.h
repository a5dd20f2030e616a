#pragma once
// Rigidbody: puts its object, and the colliders on it and below it, under the physics world.
// Dynamic bodies are moved by the simulation and written back to the transform after each fixed
// step; a transform changed by code (or a kinematic body's transform) is read back before the next
// step, so both sides stay in step. Exists in the simulation while enabled and active.
#include <optional>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/Shapes.h"

namespace Engine {

class PhysicsScene;

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    /// Kinematic bodies ignore forces and gravity; they move by MovePosition or their transform.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool k);
    /// Frozen: the simulation never rotates the body (code still may).
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool f);
    /// Linear drag per second.
    float drag() const { return drag_; }
    void SetDrag(float d);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 linearVelocity() const { return velocity(); }
    void SetLinearVelocity(const Vec3& v) { SetVelocity(v); }
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    /// The body's pose; after MovePosition / MoveRotation, the pose it is moving to.
    Vec3 position() const;
    Quat rotation() const;
    /// Teleports the body (and its transform) at once.
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    /// Moves the body there during the next fixed step: a kinematic body sweeps there and pushes
    /// dynamic ones, stopped by nothing; a dynamic body slides there along any solid in its way
    /// and stops at it, never inside, pushing nothing (give it a velocity to push). Later calls
    /// before the step replace the target; a rotation written to the transform meanwhile is kept.
    /// The latest write wins: a position written to the transform after the call cancels the
    /// move (and a rotation written after MoveRotation cancels that turn).
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);
    /// Ignored by kinematic bodies and while the body is not in the simulation.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// A dynamic body at rest for a while sleeps: the simulation skips it until a force, a new
    /// velocity, a move, a body or trigger meeting it, or a change to what holds it up wakes it.
    bool IsSleeping() const;
    void WakeUp();

    BodySettings settings() const;

    void onEnabled() override;
    void onDisabled() override;

    static void Describe(ClassBuilder<Rigidbody>& c);

private:
    friend class PhysicsScene;

    float mass_ = 1.f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    float drag_ = 0.f;

    BodyId body_;
    PhysicsScene* scene_ = nullptr;
    /// A move is pending until the step carries it out, or until code writes that part of the
    /// transform after asking for it.
    bool PositionMovePending() const;
    bool RotationMovePending() const;

    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
    Pose movedFrom_;       // the transform's pose when the pending moves were asked for
    Pose written_;         // the transform's pose as the physics world last saw or set it
    bool moved_ = false;   // moved by MovePosition in this step: write back even when kinematic
    bool awake_ = true;    // awake after the last step: it may have moved in this one
    int scenePlace_ = -1;  // place in the scene's body list
};

}  // namespace Engine
